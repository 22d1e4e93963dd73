#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>

// A date-time (a day count since 1899-12-30, see platform/OleDate.h) carried in a QVariant,
// so that a stored date is never taken for a plain number.
struct OleDateTime {
    double value = 0.0;
};
Q_DECLARE_METATYPE(OleDateTime)

// The locale-independent text forms in which values are stored, so that a change of the
// user's regional settings never changes what a stored value means. Readers take the stored
// form first and the user's locale form second, for values written by older versions. A
// reader that cannot convert a text reports it through ok and returns 0 (false); the caller
// keeps its default for that value.
namespace StoredText {

// At most 15 significant digits, "." as the decimal symbol, no grouping, exponent form for
// very large or very small magnitudes: 0.5, 120, 1E+308, 1E-05.
QString FormatNumber(double value);

// The stored form, else the locale's form (without group separators). A text that is no
// finite number ("NaN", "inf", an overflow) does not convert; "1E+308" is a number.
double ParseNumber(const QString& text, bool* ok);

// The stored form alone, for texts this program only ever wrote in it (the pieces of a stored
// list, whose delimiter is a locale's decimal comma).
double ParseStoredNumber(const QString& text, bool* ok);

QString FormatBoolean(bool value);

// "yyyy-MM-dd HH:mm:ss" to the nearest second; the date alone at midnight, the time alone
// ("HH:mm:ss") on day 0, 1899-12-30.
QString FormatDate(double date);

// The text a stored value is written as: text unchanged, integers as decimal digits,
// doubles, Booleans and OleDateTime in the forms above, nothing (an invalid QVariant) as "".
QString FormatValue(const QVariant& value);

// The stored form, else the locale's short date and long time, the short date alone or the
// long time alone.
double ParseDate(const QString& text, bool* ok);

// A number read as ParseNumber does, rounded to the nearest integer (a half to the even
// one); no number, or one outside the 16-bit (Integer) or 32-bit (Long) range, fails.
int16_t ParseInteger(const QString& text, bool* ok);
int32_t ParseLong(const QString& text, bool* ok);

// "True" or "False" in any case, else a number: true when it is not 0.
bool ParseBoolean(const QString& text, bool* ok);

}  // namespace StoredText
