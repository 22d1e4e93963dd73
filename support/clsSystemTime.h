#pragma once

#include "platform/TimeZoneRules.h"

// One transition date of a time-zone rule, the platform's SYSTEMTIME. wMonth 0: the zone has
// no such transition. wYear other than 0: the date wYear-wMonth-wDay; wYear 0: the wDay-th
// (1 to 5, 5 the last) wDayOfWeek (0 Sunday to 6 Saturday) of wMonth in every year. The time
// of day wHour:wMinute:wSecond is local time; wMilliseconds is not used.
using clsSystemTime = platform::SYSTEMTIME;
