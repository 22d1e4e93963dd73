/*
 * Does date arithmetic on day-counting doubles by way of whole milliseconds. ToMilliseconds puts a
 * date on a linear time line, DayNumber cuts that into days, and CivilFromDays and DaysFromCivil
 * translate between days and calendar dates, with kEpochShift bridging their different origins.
 * FromMilliseconds leads back to the double. Functions that split, compare or move dates all start
 * with ToMilliseconds, so a value out of range throws there before anything is calculated.
 */
#include "OleDate.h"

#include "ProgramError.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// 1899-12-30 counted from 1970-01-01, the origin of the civil-day algorithm below.
constexpr int64_t kEpochShift = -25'569;
// The runtime's date range: 100-01-01 .. 9999-12-31 23:59:59.
constexpr double kFirstDate = -657'434.0;
constexpr double kLastDate = 2'958'466.0;

// Rounds towards negative infinity, where plain division rounds towards zero: -1 / 7 is 0, but
// FloorDiv(-1, 7) is -1. Times before the epoch need this to fall into the right day, week or
// month.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // leaves the lengths of the other months regular.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Months run from March = 0 here; for 1 April the term is (153 * 1 + 2) / 5 = 31, the days of
    // March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same years starting in March; the last line moves January
// and February back into the following calendar year.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t DayNumber(int64_t ms) {
    return FloorDiv(ms, kMsPerDay);
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int MonthLength(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

double CheckedDate(double value, const char* source) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected as
    // well.
    if (!(value >= kFirstDate && value < kLastDate))
        throw ProgramError::InvalidProcedureCall(QString::fromLatin1(source));
    return value;
}

// A month index that counts months from year 0, so differences of it count month starts.
int64_t MonthIndex(int64_t ms) {
    // January 1900 gives 1900 * 12 + 0 = 22800.
    int y = 0, m = 0, d = 0;
    CivilFromDays(DayNumber(ms) + kEpochShift, y, m, d);
    return int64_t{y} * 12 + (m - 1);
}

}  // namespace

DateInterval ParseDateInterval(const QString& code) {
    if (code == u"s") return DateInterval::Second;
    if (code == u"n") return DateInterval::Minute;
    if (code == u"h") return DateInterval::Hour;
    if (code == u"d") return DateInterval::Day;
    if (code == u"w") return DateInterval::Weekday;
    if (code == u"ww") return DateInterval::Week;
    if (code == u"m") return DateInterval::Month;
    if (code == u"q") return DateInterval::Quarter;
    if (code == u"y") return DateInterval::DayOfYear;
    if (code == u"yyyy") return DateInterval::Year;
    throw ProgramError::InvalidProcedureCall(QStringLiteral("DateInterval"));
}

int64_t ToMilliseconds(double date) {
    // The lower bound lies one day further out because the fraction of a negative date adds time
    // forward: -657434.75 is still the first day, at 18:00. NaN is rejected too.
    if (!(date > kFirstDate - 1 && date < kLastDate))
        throw ProgramError::Overflow(QStringLiteral("Date"));
    const double whole = std::trunc(date);
    // For -1.25 the whole part is -1 and the time 0.25 * 86400000 = 21600000, which makes
    // -64800000. A fraction that rounds up to a full day simply carries into the next day.
    const auto msInDay = static_cast<int64_t>(std::llround(std::fabs(date - whole) * kMsPerDay));
    return static_cast<int64_t>(whole) * kMsPerDay + msInDay;
}

double FromMilliseconds(int64_t milliseconds) {
    const int64_t day = DayNumber(milliseconds);
    const double fraction = static_cast<double>(milliseconds - day * kMsPerDay) / kMsPerDay;
    // Before the epoch the fraction is subtracted, to match the way ToMilliseconds reads it:
    // -64800000 is day -1 plus 21600000 ms, hence -1 - 0.25 = -1.25.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

double DateSerial(int year, int month, int day) {
    // Month 0 gives FloorDiv(-1, 12) = -1, the previous year, and the next line then yields month
    // 12.
    const int64_t y = int64_t{year} + FloorDiv(int64_t{month} - 1, 12);
    const int m = static_cast<int>(int64_t{month} - 1 - FloorDiv(int64_t{month} - 1, 12) * 12) + 1;
    if (y < 100 || y > 9999) throw ProgramError::InvalidProcedureCall(QStringLiteral("DateSerial"));
    // The day is added to the first of the month as a plain count, so day 0 or day 40 carries by
    // itself. It can carry past the range that the year test let through, hence the second check.
    const int64_t days = DaysFromCivil(y, m, 1) - kEpochShift + day - 1;
    return CheckedDate(static_cast<double>(days), "DateSerial");
}

double TimeSerial(int hour, int minute, int second) {
    // The 64-bit products keep large arguments from overflowing int. Nothing wraps at midnight: 25
    // hours give 90000 / 86400, more than one day.
    return static_cast<double>(int64_t{hour} * 3600 + int64_t{minute} * 60 + second) / 86400.0;
}

DateParts SplitDate(double date) {
    const int64_t ms = ToMilliseconds(date);
    const int64_t day = DayNumber(ms);
    // Never negative, as DayNumber rounds down, so the time parts are right before the epoch too.
    int64_t rest = ms - day * kMsPerDay;
    DateParts parts;
    CivilFromDays(day + kEpochShift, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    parts.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    parts.second = static_cast<int>(rest / 1000);
    parts.millisecond = static_cast<int>(rest % 1000);
    return parts;
}

int Year(double date) {
    return SplitDate(date).year;
}
int Month(double date) {
    return SplitDate(date).month;
}
int Day(double date) {
    return SplitDate(date).day;
}
int Hour(double date) {
    return SplitDate(date).hour;
}
int Minute(double date) {
    return SplitDate(date).minute;
}
int Second(double date) {
    return SplitDate(date).second;
}

int Weekday(double date) {
    const int64_t day = DayNumber(ToMilliseconds(date));
    // Adding 7 lifts a negative remainder above zero. Day 1 gives (1 + 7 + 6) % 7 + 1 = 1, a
    // Sunday.
    return static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;  // day 0 was a Saturday
}

double DateOnly(double date) {
    return FromMilliseconds(DayNumber(ToMilliseconds(date)) * kMsPerDay);
}

double TimeOnly(double date) {
    const int64_t ms = ToMilliseconds(date);
    return static_cast<double>(ms - DayNumber(ms) * kMsPerDay) / kMsPerDay;
}

BoundaryCounts CountBoundaries(double a, double b) {
    const int64_t msA = ToMilliseconds(a);
    const int64_t msB = ToMilliseconds(b);
    const int64_t dayA = DayNumber(msA);
    const int64_t dayB = DayNumber(msB);
    // Within one day no month or year boundary can lie: skip the calendar conversion.
    const int64_t monthA = dayA == dayB ? 0 : MonthIndex(msA);
    const int64_t monthB = dayA == dayB ? 0 : MonthIndex(msB);
    // Each count is the difference of two rounded-down unit numbers, so it tells boundaries
    // crossed and not time elapsed: from 10:59:59 to 11:00:00 is one second, one minute and one
    // hour.
    return {FloorDiv(msB, 1000) - FloorDiv(msA, 1000),
            FloorDiv(msB, 60'000) - FloorDiv(msA, 60'000),
            FloorDiv(msB, 3'600'000) - FloorDiv(msA, 3'600'000),
            dayB - dayA,
            FloorDiv(dayB - 1, 7) - FloorDiv(dayA - 1, 7),  // Sunday midnights; day 1 was a Sunday
            monthB - monthA,
            FloorDiv(monthB, 12) - FloorDiv(monthA, 12)};
}

int64_t DateDiff(DateInterval interval, double a, double b) {
    const BoundaryCounts counts = CountBoundaries(a, b);
    switch (interval) {
        case DateInterval::Second:
            return counts.seconds;
        case DateInterval::Minute:
            return counts.minutes;
        case DateInterval::Hour:
            return counts.hours;
        case DateInterval::Day:
        case DateInterval::DayOfYear:
            return counts.days;
        case DateInterval::Weekday:
            return counts.days / 7;  // whole seven-day spans
        case DateInterval::Week:
            return counts.weeks;
        case DateInterval::Month:
            return counts.months;
        case DateInterval::Quarter:
            // The month count cannot simply be divided by 3: March to April is one month, yet it
            // crosses a quarter start. For 1900 the indexes 22802 and 22803 give quarters 7600 and
            // 7601.
            return FloorDiv(MonthIndex(ToMilliseconds(b)), 3) -
                   FloorDiv(MonthIndex(ToMilliseconds(a)), 3);
        case DateInterval::Year:
            return counts.years;
    }
    return 0;
}

int64_t DateDiff(const QString& interval, double a, double b) {
    return DateDiff(ParseDateInterval(interval), a, b);
}

double DateAdd(DateInterval interval, int64_t number, double date) {
    const int64_t ms = ToMilliseconds(date);
    // Just one of these two is set: stepMs for units of fixed length, months for those that depend
    // on the calendar.
    int64_t stepMs = 0;
    int64_t months = 0;
    switch (interval) {
        case DateInterval::Second:
            stepMs = 1000;
            break;
        case DateInterval::Minute:
            stepMs = 60'000;
            break;
        case DateInterval::Hour:
            stepMs = 3'600'000;
            break;
        case DateInterval::Day:
        case DateInterval::DayOfYear:
        case DateInterval::Weekday:
            stepMs = kMsPerDay;
            break;
        case DateInterval::Week:
            stepMs = 7 * kMsPerDay;
            break;
        case DateInterval::Month:
            months = 1;
            break;
        case DateInterval::Quarter:
            months = 3;
            break;
        case DateInterval::Year:
            months = 12;
            break;
    }
    if (stepMs != 0) {
        // Beyond this the result is far outside the date range anyway; avoid overflowing.
        if (number > 1'000'000'000'000LL || number < -1'000'000'000'000LL)
            throw ProgramError::InvalidProcedureCall(QStringLiteral("DateAdd"));
        return CheckedDate(FromMilliseconds(ms + number * stepMs), "DateAdd");
    }
    // The whole date range spans 9900 years, or 118800 months, so no larger step could end inside
    // it.
    if (number > 200'000 || number < -200'000)
        throw ProgramError::InvalidProcedureCall(QStringLiteral("DateAdd"));
    const int64_t day = DayNumber(ms);
    int y = 0, m = 0, d = 0;
    CivilFromDays(day + kEpochShift, y, m, d);
    const int64_t target = int64_t{y} * 12 + (m - 1) + number * months;
    const int64_t ty = FloorDiv(target, 12);
    const int tm = static_cast<int>(target - ty * 12) + 1;
    if (ty < 100 || ty > 9999) throw ProgramError::InvalidProcedureCall(QStringLiteral("DateAdd"));
    // One month after 31 January is 28 February, or the 29th in a leap year.
    const int td = std::min(d, MonthLength(static_cast<int>(ty), tm));
    const int64_t newDay = DaysFromCivil(ty, tm, td) - kEpochShift;
    // The time of day is carried over unchanged from the original date.
    return CheckedDate(FromMilliseconds(newDay * kMsPerDay + (ms - day * kMsPerDay)), "DateAdd");
}

double DateAdd(const QString& interval, int64_t number, double date) {
    return DateAdd(ParseDateInterval(interval), number, date);
}

}  // namespace platform
