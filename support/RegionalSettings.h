#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The user's regional settings: the one place that says how numbers, amounts and dates are
// written for the user. It follows QLocale's default locale (the system's, from the
// environment, unless a test pins another), and supplies the classic forms that Qt's own
// formats differ from (a short date with a four-digit year, a long time without the zone).
namespace RegionalSettings {

// The user's locale; under the C or POSIX locale, en_US.
QLocale Locale();

QString DecimalSymbol();
QString GroupSymbol();
// Whether numbers are grouped unless a caller says otherwise.
bool GroupsDigits();
// Whether a number below 1 is written with a zero before the decimal symbol unless a caller
// says otherwise; QLocale always writes one.
bool LeadingZero();
// The decimals of a number or percentage when nothing else decides them (0.00, 0.00%).
int NumberDecimals();
// The decimals of an amount of money in the locale's currency (2 for dollars and euros).
int CurrencyDecimals();

// A number with the locale's decimal symbol and, when Group, its
// grouping: "1,234.50" under en_US, "1.234,50" under de_DE.
QString NumberText(double value, int decimals, bool group);
// An amount with the locale's currency symbol in its place and, for a negative amount, the
// locale's negative currency form: "($1,234.50)" under en_US, "-1.234,50 €" under de_DE.
QString CurrencyText(double value, int decimals, bool group);
// What the readers below make of a number that no double holds as a finite value: "inf",
// "nan", or one too large ("1e999"). Refused, it reads as no number; Read, it gives NaN or the
// infinity of its sign, for a caller that tells the user such a number is out of range rather
// than take it for no number at all.
enum class NonFinite { Refused, Read };

// What a user typed as a number, in the locale's form (its grouping accepted, blanks around
// it ignored); nothing for a text that is no number.
std::optional<double> ReadNumberText(const QString& text, NonFinite nonFinite = NonFinite::Refused);
// The same for an amount of money: the locale's currency symbol and the blanks of its currency
// form are accepted, and parentheses for a negative amount ("$0.1235", "0,1235 €", "($1.50)").
std::optional<double> ReadCurrencyText(const QString& text,
                                       NonFinite nonFinite = NonFinite::Refused);
QString NegativeSign();
QString PercentSign();

// "M/d/yyyy" under en_US, "dd.MM.yyyy" under de_DE.
QString ShortDateFormat();
// "dddd, MMMM d, yyyy" under en_US.
QString LongDateFormat();
// "h:mm:ss AP" under en_US, "HH:mm:ss" under de_DE.
QString LongTimeFormat();
// "h:mm AP" under en_US, "HH:mm" under de_DE.
QString ShortTimeFormat();
// The character between hours and minutes in the long time (":" for both).
QString TimeSeparator();
QString AMDesignator();
QString PMDesignator();
// Weekday 1 = Sunday .. 7 = Saturday; month 1..12.
QString DayName(int weekday, bool abbreviate);
QString MonthName(int month, bool abbreviate);

}  // namespace RegionalSettings
