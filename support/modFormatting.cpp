/*
 * Turns numbers, amounts of money, percentages and dates into display text. Numeric requests,
 * except the invariant form, share one routine that converts the value, swaps a no-value marker
 * for the placeholder, settles the decimals and adds the sign last. Dates travel as day counts: a
 * named format goes to the locale's own patterns, while a format string is first cut into tokens
 * and then written token by token. Nothing is remembered between calls, and regional choices are
 * asked of RegionalSettings each time. Values of the wrong type or form, and unknown options,
 * surface as ProgramError exceptions.
 */
#include "modFormatting.h"

#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "support/RegionalSettings.h"
#include "support/modDate.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace modFormatting {

namespace {

enum class Kind { Number, Currency, Percent };

// An explicit True or False overrides the regional setting; only UseDefault lets localeDefault
// through.
bool Resolve(TriState option, bool localeDefault) {
    return option == TriState::UseDefault ? localeDefault : option == TriState::True;
}

// Accepts the listed numeric types, and text that the regional locale can parse after trimming.
// Everything else, including a bool, an empty text or an invalid QVariant, ends in the type
// mismatch, which carries source as the name of the public function that was called.
double ToNumber(const QVariant& value, const QString& source) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return value.toDouble();
        case QMetaType::QString: {
            bool ok = false;
            const double number =
                RegionalSettings::Locale().toDouble(value.toString().trimmed(), &ok);
            if (ok) return number;
            break;
        }
        default:
            break;
    }
    throw ProgramError::TypeMismatch(source);
}

// The magnitude is the base-10 logarithm rounded half to even, so the steps fall at the half
// decades (3.2 has 3 decimals, 3.1 has 4).
int AutomaticDecimals(double absValue, Kind kind) {
    // Zero gives minus infinity here, and NaN or infinity stay non-finite, so the next line must
    // catch them before the cast to int.
    const double magnitude = std::nearbyint(std::log(absValue) / std::log(10.0));
    if (!std::isfinite(magnitude)) return 0;
    // For a percentage absValue is still the fraction, not yet multiplied by 100: 0.5 has
    // magnitude 0 and gets 1 decimal (50.0%), 0.05 has magnitude -1 and gets 2 (5.00%). For the
    // other kinds 1500 has magnitude 3 and gets 1 decimal. The clamp keeps very large values at 0
    // decimals and very small ones at 5.
    const double decimals = kind == Kind::Percent ? 1 - magnitude : 4 - magnitude;
    return static_cast<int>(std::clamp(decimals, 0.0, 5.0));
}

// Used for an exact zero, which has no order of magnitude to derive decimals from.
int DefaultDecimals(Kind kind) {
    return kind == Kind::Currency ? RegionalSettings::CurrencyDecimals()
                                  : RegionalSettings::NumberDecimals();
}

// Tells whether anything is left of a value after rounding. It asks for the digit value rather
// than comparing with '1' to '9', so digits of other scripts count as well.
bool HasNonZeroDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.digitValue() > 0; });
}

// Builds the text from the absolute value and adds the sign or parentheses at the end, so that
// rounding, grouping and the leading zero are settled before the sign is decided. For example
// -0.001 with 2 digits gives "0.00", which has no non-zero digit and so stays unsigned.
QString FormatAuto(Kind kind, const char* source, const QVariant& value, int32_t digits,
                   TriState leading, TriState parens, TriState group, double missingValue,
                   const QString& noValueText) {
    const double number = ToNumber(value, QString::fromLatin1(source));
    // Compares the magnitude, so a negated marker also counts as no value. This comes before the
    // check of digits, so a missing value yields the placeholder even when digits is out of range.
    if (std::fabs(number) == missingValue) return noValueText;
    if (digits < AutoDigits) throw ProgramError::InvalidProcedureCall(QString::fromLatin1(source));

    const double shown = kind == Kind::Percent ? number * 100 : number;
    int decimals = digits;
    if (digits == AutoDigits) {
        decimals = number == 0 ? DefaultDecimals(kind) : AutomaticDecimals(std::fabs(number), kind);
    }

    const bool grouped = Resolve(group, RegionalSettings::GroupsDigits());
    const QString full = RegionalSettings::NumberText(std::fabs(shown), decimals, grouped);
    QString digitsText = full;
    const QString zeroPoint = QLatin1Char('0') + RegionalSettings::DecimalSymbol();
    // Needs the zero and the decimal symbol together: "0.5" becomes ".5", while a plain "0"
    // without decimals keeps its only digit.
    if (!Resolve(leading, RegionalSettings::LeadingZero()) && digitsText.startsWith(zeroPoint)) {
        digitsText.remove(0, 1);
    }
    // A value that rounds to zero is written without a sign.
    const bool negative = shown < 0 && HasNonZeroDigit(full);

    QString text;
    if (kind == Kind::Currency) {
        // With parens left to the default, a negative amount is handed over with its sign so that
        // the locale decides where the sign goes. The result is then returned early, as the code
        // below would add a second sign.
        const bool localeForm = negative && parens == TriState::UseDefault;
        text = RegionalSettings::CurrencyText(localeForm ? -std::fabs(shown) : std::fabs(shown),
                                              decimals, grouped);
        // Carries the removed leading zero into the currency text. It can find the digits only if
        // both texts were made with the same decimals and grouping. Where 0.5 is written $0.50,
        // -0.5 with no leading zero and parens True becomes "$.50" and then "($.50)".
        text.replace(full, digitsText);
        if (localeForm) return text;
    } else {
        text = digitsText;
        if (kind == Kind::Percent) text += RegionalSettings::PercentSign();
    }
    if (!negative) return text;
    return parens == TriState::True ? QLatin1Char('(') + text + QLatin1Char(')')
                                    : RegionalSettings::NegativeSign() + text;
}

QDate DatePart(const platform::DateParts& parts) {
    return QDate(parts.year, parts.month, parts.day);
}

QTime TimePart(const platform::DateParts& parts) {
    return QTime(parts.hour, parts.minute, parts.second);
}

// Combines the date and time form by calling itself for each half, so a timestamp follows the same
// patterns as the single forms. A number outside the named formats raises an invalid procedure
// call.
QString NamedText(double d, int32_t namedFormat) {
    const platform::DateParts parts = platform::SplitDate(d);
    const QLocale locale = RegionalSettings::Locale();
    switch (namedFormat) {
        case DateAndTime:
            return NamedText(d, ShortDate) + QLatin1Char(' ') + NamedText(d, LongTime);
        case LongDate:
            return locale.toString(DatePart(parts), RegionalSettings::LongDateFormat());
        case ShortDate:
            return locale.toString(DatePart(parts), RegionalSettings::ShortDateFormat());
        case LongTime:
            return locale.toString(TimePart(parts), RegionalSettings::LongTimeFormat());
        case ShortTime:
            return locale.toString(TimePart(parts), RegionalSettings::ShortTimeFormat());
        default:
            throw ProgramError::InvalidProcedureCall(QStringLiteral("FormatDateTimeText"));
    }
}

// The user-defined date codes the program writes. Everything else is copied unchanged.
enum class Code {
    Literal,
    Year,
    Month,
    MonthAbbrev,
    MonthName,
    Minute,
    Day,
    Day2,
    DayAbbrev,
    DayName,
    Hour,
    Hour2,
    Second,
    AmPm,
    TimeSeparator,
};

struct Token {
    Code code;
    QString literal;
};

// Maps a run of one repeated letter to its code. A length without a code, such as "yy" or a single
// "m", becomes a Literal and appears in the output as typed. Letters are matched in lower case
// only.
Code CodeOfRun(QChar letter, qsizetype length) {
    switch (letter.unicode()) {
        case 'y':
            return length == 4 ? Code::Year : Code::Literal;
        case 'm':
            if (length == 2) return Code::Month;
            if (length == 3) return Code::MonthAbbrev;
            return length == 4 ? Code::MonthName : Code::Literal;
        case 'd':
            if (length == 1) return Code::Day;
            if (length == 2) return Code::Day2;
            if (length == 3) return Code::DayAbbrev;
            return length == 4 ? Code::DayName : Code::Literal;
        case 'h':
            if (length == 1) return Code::Hour;
            return length == 2 ? Code::Hour2 : Code::Literal;
        case 's':
            return length == 2 ? Code::Second : Code::Literal;
        default:
            return Code::Literal;
    }
}

// Tells what may stand between an hour and its minutes: the time separator, or a literal without
// letters or digits, such as a blank or a dot. An uncoded run like "yy" is a literal too, but its
// letters disqualify it.
bool IsSeparator(const Token& token) {
    if (token.code == Code::TimeSeparator) return true;
    if (token.code != Code::Literal) return false;
    return std::none_of(token.literal.begin(), token.literal.end(),
                        [](QChar c) { return c.isLetterOrNumber(); });
}

std::vector<Token> Tokenize(const QString& format) {
    static const QString ampm = QStringLiteral("AMPM");
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < format.size();) {
        // Tested before single characters, as the marker would otherwise be split into four
        // literals. Only this upper-case spelling is recognised.
        if (format.mid(i, ampm.size()) == ampm) {
            tokens.push_back({Code::AmPm, {}});
            i += ampm.size();
            continue;
        }
        const QChar c = format.at(i);
        if (c == QLatin1Char(':')) {
            tokens.push_back({Code::TimeSeparator, {}});
            ++i;
            continue;
        }
        qsizetype length = 1;
        if (QStringLiteral("ymdhs").contains(c)) {
            while (i + length < format.size() && format.at(i + length) == c) ++length;
        }
        const QString run = format.mid(i, length);
        Code code = CodeOfRun(c, length);
        if (code == Code::Month) {
            // "mm" right after an hour code (only separators between) means minutes.
            for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
                // Walks back from the "mm" until something other than a separator stops it. In
                // "hh:mm" it passes the colon and meets the hour, so the code becomes Minute; in
                // "yyyy-mm" it passes the dash, stops at the year and stays Month.
                if (it->code == Code::Hour || it->code == Code::Hour2) code = Code::Minute;
                if (!IsSeparator(*it)) break;
            }
        }
        tokens.push_back({code, code == Code::Literal ? run : QString()});
        i += length;
    }
    return tokens;
}

// Fills with zeros on the left; a value longer than width is kept whole, not cut.
QString Padded(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

QString FormatCodes(double d, const QString& format) {
    const platform::DateParts parts = platform::SplitDate(d);
    const std::vector<Token> tokens = Tokenize(format);
    // One AMPM anywhere in the format switches every hour code to the 12-hour clock, even those
    // before it, so the whole token list is searched before writing starts.
    const bool twelveHour = std::any_of(tokens.begin(), tokens.end(),
                                        [](const Token& t) { return t.code == Code::AmPm; });
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = twelveHour ? (parts.hour % 12 == 0 ? 12 : parts.hour % 12) : parts.hour;
    const int weekday = platform::Weekday(d);
    QString text;
    for (const Token& token : tokens) {
        switch (token.code) {
            case Code::Literal:
                text += token.literal;
                break;
            case Code::Year:
                text += Padded(parts.year, 4);
                break;
            case Code::Month:
                text += Padded(parts.month, 2);
                break;
            case Code::MonthAbbrev:
                text += RegionalSettings::MonthName(parts.month, true);
                break;
            case Code::MonthName:
                text += RegionalSettings::MonthName(parts.month, false);
                break;
            case Code::Minute:
                text += Padded(parts.minute, 2);
                break;
            case Code::Day:
                text += QString::number(parts.day);
                break;
            case Code::Day2:
                text += Padded(parts.day, 2);
                break;
            case Code::DayAbbrev:
                text += RegionalSettings::DayName(weekday, true);
                break;
            case Code::DayName:
                text += RegionalSettings::DayName(weekday, false);
                break;
            case Code::Hour:
                text += QString::number(hour);
                break;
            case Code::Hour2:
                text += Padded(hour, 2);
                break;
            case Code::Second:
                text += Padded(parts.second, 2);
                break;
            case Code::AmPm:
                // Uses the 24-hour value, since the converted hour no longer tells morning from
                // afternoon.
                text += parts.hour < 12 ? RegionalSettings::AMDesignator()
                                        : RegionalSettings::PMDesignator();
                break;
            case Code::TimeSeparator:
                text += RegionalSettings::TimeSeparator();
                break;
        }
    }
    return text;
}

double FromQDate(const QDate& date) {
    return platform::DateSerial(date.year(), date.month(), date.day());
}

// A value read as a date: a number is a day count, a text is read in the user's short date
// form or as yyyy-MM-dd.
double ToDate(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate:
            return FromQDate(value.toDate());
        // Adds the time of day as a fraction to the day count; milliseconds are dropped.
        case QMetaType::QDateTime: {
            const QDateTime at = value.toDateTime();
            const QTime time = at.time();
            return FromQDate(at.date()) +
                   platform::TimeSerial(time.hour(), time.minute(), time.second());
        }
        case QMetaType::QString: {
            const QString text = value.toString().trimmed();
            // The user's form is tried first, so the ISO form matters only for text that the
            // regional pattern rejects. A text holding a plain number is not taken as a day count.
            QDate date =
                RegionalSettings::Locale().toDate(text, RegionalSettings::ShortDateFormat());
            if (!date.isValid()) date = QDate::fromString(text, Qt::ISODate);
            if (date.isValid()) return FromQDate(date);
            throw ProgramError::TypeMismatch(QStringLiteral("FormatEx"));
        }
        default:
            return ToNumber(value, QStringLiteral("FormatEx"));
    }
}

// Integers and texts have no built-in marker, so an integer 0 is formatted as a date rather than
// treated as missing.
bool IsTypedNoValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble() == NoValue;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return ToDate(value) == 0;
        default:
            return false;
    }
}

}  // namespace

QString FormatNumberAuto(const QVariant& value, int32_t digits, TriState leading, TriState parens,
                         TriState group, double missingValue, const QString& noValueText) {
    return FormatAuto(Kind::Number, "FormatNumberAuto", value, digits, leading, parens, group,
                      missingValue, noValueText);
}

QString FormatNumberAutoInvariant(double value, double missingValue, const QString& noValueText) {
    if (std::fabs(value) == missingValue) return noValueText;
    const int decimals = value == 0 ? DefaultDecimals(Kind::Number)
                                    : AutomaticDecimals(std::fabs(value), Kind::Number);
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    // QString::number ignores the regional settings. The sign needs a digit that survived
    // rounding: -0.000001 is capped at 5 decimals, gives "0.00000" and gets no minus.
    return value < 0 && HasNonZeroDigit(digits) ? QLatin1Char('-') + digits : digits;
}

QString FormatCurrencyAuto(const QVariant& value, int32_t digits, TriState leading, TriState parens,
                           TriState group, double missingValue, const QString& noValueText) {
    return FormatAuto(Kind::Currency, "FormatCurrencyAuto", value, digits, leading, parens, group,
                      missingValue, noValueText);
}

QString FormatPercentAuto(const QVariant& value, int32_t digits, TriState leading, TriState parens,
                          TriState group, double missingValue, const QString& noValueText) {
    return FormatAuto(Kind::Percent, "FormatPercentAuto", value, digits, leading, parens, group,
                      missingValue, noValueText);
}

QString FormatDateTimeText(double d, int32_t namedFormat, double missingValue,
                           const QString& noValueText) {
    // A missing value returns before namedFormat is looked at, so an unknown format raises an
    // error only for a real date.
    if (d == missingValue) return noValueText;
    return NamedText(d, namedFormat);
}

QString FormatDateRelative(double d, const QString& format, double missingValue,
                           const QString& noValueText, bool useDayWords) {
    if (d == missingValue) return noValueText;
    if (useDayWords && (format == u"ddd" || format == u"dddd")) {
        // Compares the whole day count, time included, so callers wanting the day words must pass
        // a date without a time part.
        if (d == modDate::GetToday()) return QStringLiteral("Today");
        if (d == modDate::GetYesterday()) return QStringLiteral("Yesterday");
    }
    return FormatCodes(d, format);
}

QString FormatEx(const QVariant& value, const QString& format,
                 const std::optional<QVariant>& missingValue, const QString& noValueText) {
    // An explicit marker is converted like the value, so the two may differ in type, for example a
    // QDate checked against a numeric day count. Text that is no date raises the mismatch here,
    // before any formatting.
    if (missingValue ? ToDate(value) == ToDate(*missingValue) : IsTypedNoValue(value)) {
        return noValueText;
    }
    return FormatCodes(ToDate(value), format);
}

}  // namespace modFormatting
