#include "StoredText.h"

#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "support/RegionalSettings.h"

#include <QDate>
#include <QStringView>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace StoredText {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// The day count of a calendar date and a time of day; dates outside the date type's years
// (100 to 9999) are none.
std::optional<double> ToOleDate(const QDate& date, const QTime& time) {
    try {
        const double day = platform::DateSerial(date.year(), date.month(), date.day());
        return platform::FromMilliseconds(platform::ToMilliseconds(day) +
                                          time.msecsSinceStartOfDay());
    } catch (const ProgramError&) {
        return std::nullopt;
    }
}

// Text that is a date and a time, a date alone or a time alone in the given forms. The date
// and the time are read apart (never as one local date-time), so a time inside a daylight
// saving gap is still a time.
std::optional<double> ReadDate(const QString& text, const QLocale& locale,
                               const QString& dateFormat, const QString& timeFormat) {
    const QDate date = locale.toDate(text, dateFormat);
    if (date.isValid()) return ToOleDate(date, QTime(0, 0));
    const QTime time = locale.toTime(text, timeFormat);
    if (time.isValid()) return static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
    // Either form may hold blanks of its own ("h:mm:ss AP"), so every blank is a candidate.
    for (qsizetype blank = text.indexOf(u' '); blank >= 0; blank = text.indexOf(u' ', blank + 1)) {
        const QDate datePart = locale.toDate(text.left(blank), dateFormat);
        const QTime timePart = locale.toTime(text.mid(blank + 1), timeFormat);
        if (datePart.isValid() && timePart.isValid()) return ToOleDate(datePart, timePart);
    }
    return std::nullopt;
}

// The forms this program writes, read without a locale: they are what start-up reads for
// every meter, and a locale's parser costs microseconds a value.

// An optional sign, digits with at most one ".", an optional exponent: "0.5", "-12", "1E+308".
std::optional<double> ReadStoredNumber(QStringView text) {
    char buffer[64] = {};
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer)) return std::nullopt;
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'+' || u == u'-' || u == u'e' ||
              u == u'E'))
            return std::nullopt;
        buffer[n++] = static_cast<char>(u);
    }
    const char* begin = buffer;
    const char* end = buffer + n;
    if (*begin == '+') ++begin;  // from_chars takes no plus sign
    if (begin == end || *begin == '+' || (*begin == '-' && begin != buffer)) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// Two digits at text[at] and text[at + 1], or -1.
int TwoDigits(QStringView text, qsizetype at) {
    const auto digit = [&](qsizetype i) {
        const char16_t u = text[i].unicode();
        return u >= u'0' && u <= u'9' ? u - u'0' : -100;
    };
    const int value = digit(at) * 10 + digit(at + 1);
    return value < 0 ? -1 : value;
}

// "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd" or "HH:mm:ss", every field with all its digits.
std::optional<double> ReadStoredDate(QStringView text) {
    const auto time = [&](qsizetype at) -> std::optional<QTime> {
        if (text[at + 2] != u':' || text[at + 5] != u':') return std::nullopt;
        const QTime t(TwoDigits(text, at), TwoDigits(text, at + 3), TwoDigits(text, at + 6));
        return t.isValid() ? std::optional(t) : std::nullopt;
    };
    if (text.size() == 8) {
        const std::optional<QTime> t = time(0);
        if (!t) return std::nullopt;
        return static_cast<double>(t->msecsSinceStartOfDay()) / kMsPerDay;
    }
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-') return std::nullopt;
    const int century = TwoDigits(text, 0);
    const int year = TwoDigits(text, 2);
    if (century < 0 || year < 0) return std::nullopt;
    const QDate date(century * 100 + year, TwoDigits(text, 5), TwoDigits(text, 8));
    if (!date.isValid()) return std::nullopt;
    QTime t(0, 0);
    if (text.size() == 19) {
        if (text[10] != u' ') return std::nullopt;
        const std::optional<QTime> parsed = time(11);
        if (!parsed) return std::nullopt;
        t = *parsed;
    }
    return ToOleDate(date, t);
}

// A number rounded half to even, when it lies in [min, max].
std::optional<int64_t> ReadWhole(const QString& text, int64_t min, int64_t max) {
    bool parsed = false;
    const double value = ParseNumber(text, &parsed);
    if (!parsed) return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default rounding mode: half to even
    if (!(rounded >= static_cast<double>(min) && rounded <= static_cast<double>(max)))
        return std::nullopt;
    return static_cast<int64_t>(rounded);
}

template <typename T>
T ParseWhole(const QString& text, bool* ok) {
    const auto value =
        ReadWhole(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (ok) *ok = value.has_value();
    return static_cast<T>(value.value_or(0));
}

}  // namespace

QString FormatNumber(double value) {
    if (value == 0.0) return QStringLiteral("0");  // never "-0"
    // printf's "%.15G", without the C library's locale: QApplication sets LC_NUMERIC from the
    // environment, and under a comma-decimal locale printf would write "0,5".
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    Q_ASSERT(error == std::errc{});
    // "1E+308", "INF": the letters, ASCII all of them, upper-cased where they stand.
    std::transform(buffer, end, buffer,
                   [](char c) -> char { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return QString::fromLatin1(buffer, end - buffer);
}

double ParseNumber(const QString& text, bool* ok) {
    const QStringView trimmed = QStringView(text).trimmed();
    bool parsed = false;
    double value = 0;
    if (const std::optional<double> stored = ReadStoredNumber(trimmed)) {
        parsed = true;
        value = *stored;
    } else {
        // Group separators are refused in both forms: "1,125" is no stored number, and under
        // a comma-decimal locale it is 1.125, never 1125.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(trimmed, &parsed);
    }
    if (!parsed) {
        QLocale locale = RegionalSettings::Locale();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = locale.toDouble(trimmed, &parsed);
    }
    // "NaN" and "inf" spell no amount: taken as one, an account would stay NaN for good.
    parsed = parsed && std::isfinite(value);
    if (ok) *ok = parsed;
    return parsed ? value : 0.0;
}

double ParseStoredNumber(const QString& text, bool* ok) {
    const std::optional<double> value = ReadStoredNumber(QStringView(text).trimmed());
    const bool parsed = value && std::isfinite(*value);
    if (ok) *ok = parsed;
    return parsed ? *value : 0.0;
}

QString FormatBoolean(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString FormatDate(double date) {
    // Whole seconds, rounded: a time of 10:14:59.9996 is written as 10:15:00.
    const int64_t ms = FloorDiv(platform::ToMilliseconds(date) + 500, 1000) * 1000;
    const int64_t day = FloorDiv(ms, kMsPerDay);
    const platform::DateParts parts = platform::SplitDate(platform::FromMilliseconds(ms));
    const QTime time(parts.hour, parts.minute, parts.second);
    if (day == 0) return time.toString(kTimeFormat);
    const QString dateText = QDate(parts.year, parts.month, parts.day).toString(kDateFormat);
    if (ms == day * kMsPerDay) return dateText;
    return dateText + u' ' + time.toString(kTimeFormat);
}

QString FormatValue(const QVariant& value) {
    if (!value.isValid()) return QString();
    if (value.metaType() == QMetaType::fromType<OleDateTime>())
        return FormatDate(value.value<OleDateTime>().value);
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return FormatBoolean(value.toBool());
        case QMetaType::Double:
        case QMetaType::Float:
            return FormatNumber(value.toDouble());
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return QString::number(value.toLongLong());
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return QString::number(value.toULongLong());
        default:
            return value.toString();
    }
}

double ParseDate(const QString& text, bool* ok) {
    const QString trimmed = text.trimmed();
    std::optional<double> date = ReadStoredDate(trimmed);
    if (!date) date = ReadDate(trimmed, QLocale::c(), kDateFormat, kTimeFormat);
    if (!date) {
        date = ReadDate(trimmed, RegionalSettings::Locale(), RegionalSettings::ShortDateFormat(),
                        RegionalSettings::LongTimeFormat());
    }
    if (ok) *ok = date.has_value();
    return date.value_or(0.0);
}

int16_t ParseInteger(const QString& text, bool* ok) {
    return ParseWhole<int16_t>(text, ok);
}

int32_t ParseLong(const QString& text, bool* ok) {
    return ParseWhole<int32_t>(text, ok);
}

bool ParseBoolean(const QString& text, bool* ok) {
    const QString trimmed = text.trimmed();
    bool parsed = true;
    bool value = false;
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0) {
        value = true;
    } else if (trimmed.compare(u"False", Qt::CaseInsensitive) != 0) {
        value = ParseNumber(trimmed, &parsed) != 0.0;
    }
    if (ok) *ok = parsed;
    return parsed && value;
}

}  // namespace StoredText
