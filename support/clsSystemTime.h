#pragma once

#include <cstdint>

// One transition date of a time-zone rule. wMonth 0: the zone has no such transition. wYear
// other than 0: the date wYear-wMonth-wDay; wYear 0: the wDay-th (1 to 5, 5 the last)
// wDayOfWeek (0 Sunday to 6 Saturday) of wMonth in every year. The time of day
// wHour:wMinute:wSecond is local time; wMilliseconds is not used.
struct clsSystemTime {
    int16_t wYear = 0;
    int16_t wMonth = 0;
    int16_t wDayOfWeek = 0;
    int16_t wDay = 0;
    int16_t wHour = 0;
    int16_t wMinute = 0;
    int16_t wSecond = 0;
    int16_t wMilliseconds = 0;
};
