#pragma once

#include <QString>

#include <cstdint>

// The date arithmetic of the classic runtime on its date type: a double counting days since
// 1899-12-30 00:00, local time, the fraction being the time of day. Before that epoch the
// integer part counts days back and the fraction still adds the time of day forward, so -1.25
// is 1899-12-29 06:00. Every calculation converts to whole milliseconds first, so a value
// meant as 900 s never becomes 899 through a truncated double.
namespace platform {

enum class DateInterval {
    Second,
    Minute,
    Hour,
    Day,
    Weekday,
    Week,
    Month,
    Quarter,
    DayOfYear,
    Year
};

// "s", "n", "h", "d", "w", "ww", "m", "q", "y", "yyyy" (exact, case-sensitive); any other
// text is an invalid procedure call.
DateInterval ParseDateInterval(const QString& code);

// Milliseconds from 1899-12-30 00:00 on a linear time line, and back.
int64_t ToMilliseconds(double date);
double FromMilliseconds(int64_t milliseconds);

// The date of a year, month and day; months and days outside their ranges carry into the
// neighbouring months and years (month 13 is January of the next year, day 0 the last day of
// the previous month). Years from 100 to 9999 only; others are an invalid procedure call.
double DateSerial(int year, int month, int day);
// A time of day as a fraction of a day; values outside their ranges carry as well.
double TimeSerial(int hour, int minute, int second);

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
DateParts SplitDate(double date);

int Year(double date);
int Month(double date);
int Day(double date);
int Hour(double date);
int Minute(double date);
int Second(double date);
// 1 = Sunday .. 7 = Saturday.
int Weekday(double date);
// The date alone, at midnight, and the time of day alone.
double DateOnly(double date);
double TimeOnly(double date);

// The number of unit boundaries passed from a to b, negative when b is earlier: second
// boundaries, minute starts, hour starts, midnights, Sunday midnights (Week), month starts,
// quarter starts, year starts. Weekday counts whole seven-day spans, as the runtime does.
int64_t DateDiff(DateInterval interval, double a, double b);
int64_t DateDiff(const QString& interval, double a, double b);

// The counts of second, minute, hour, day, week (Sunday), month and year boundaries from a to
// b at once, for callers that need several of them for the same pair.
struct BoundaryCounts {
    int64_t seconds, minutes, hours, days, weeks, months, years;
};
BoundaryCounts CountBoundaries(double a, double b);

// The date moved by Number units; month-based units keep the day where the target month has
// it and fall back to the month's last day otherwise. Weekday and DayOfYear move by days.
double DateAdd(DateInterval interval, int64_t number, double date);
double DateAdd(const QString& interval, int64_t number, double date);

}  // namespace platform
