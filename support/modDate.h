#pragma once

#include <QString>

#include <cstdint>

// Date helpers on the day-count date type (see platform/OleDate.h). Weekdays: 1 = Sunday.
namespace modDate {

// Low <= D <= High when Inclusive, else Low < D < High.
bool IsDateBetween(double d, double low, double high, bool inclusive);

// The platform's date arithmetic, except "w": Number working days (Monday to Friday) from D,
// adjusted once from D's own weekday, keeping the time of day.
double DateAddEx(const QString& interval, int32_t number, double d);

// Midnight of the Nth DayOfWeek of the month; N of 5 or more gives the last one.
double NthWeekdayOfMonth(int16_t year, int16_t month, int16_t n, int16_t dayOfWeek);

// Gregorian rule; year 0 counts as a leap year.
bool IsLeapYear(int32_t year);
// 0 for a month outside 1..12; February of year 0 (no particular year) has 28 days.
int32_t DaysInMonth(int32_t month, int32_t year);

double GetToday();
double GetYesterday();

}  // namespace modDate
