#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>

class QTimeZone;

// The rules of the system's tz database in the form the registry's time-zone database keeps
// them: per year one standard bias, one daylight bias and the two dates between which the
// daylight bias applies. Biases are minutes with the registry's sign: UTC = local + bias.
namespace platform {

// One transition date of a rule. wMonth 0: no such transition. wYear 0: the wDay-th (5: the
// last) wDayOfWeek (0 Sunday) of wMonth, at the local time of day given.
struct SYSTEMTIME {
    int16_t wYear = 0;
    int16_t wMonth = 0;
    int16_t wDayOfWeek = 0;
    int16_t wDay = 0;
    int16_t wHour = 0;
    int16_t wMinute = 0;
    int16_t wSecond = 0;
    int16_t wMilliseconds = 0;

    bool operator==(const SYSTEMTIME&) const = default;
};

// One rule set, as the 44-byte little-endian registry record holds it.
struct REG_TZI_FORMAT {
    static constexpr int kSize = 44;

    int32_t Bias = 0;
    int32_t StandardBias = 0;
    int32_t DaylightBias = 0;
    SYSTEMTIME StandardDate;  // where daylight time ends, in daylight time's clock
    SYSTEMTIME DaylightDate;  // where daylight time starts, in standard time's clock

    bool operator==(const REG_TZI_FORMAT&) const = default;
    QByteArray ToBytes() const;
};

// The rule of Zone in Year, derived from the offsets the database gives for that year. The
// lower offset of the year is standard time, the higher one daylight time, so a zone whose
// summer time is its standard time (Europe/Dublin) reads as the others do. Both dates are
// recurring dates (wYear 0) that fall on the year's own transitions, so the rule also serves
// the years after it until the zone's rules change. A zone whose daylight time spans the turn
// of the year has its standard date before its daylight date. A year with a single change of
// offset (a zone that moved for good) has a daylight period from the start of the year or up
// to its end; a year with more changes keeps its first and last.
REG_TZI_FORMAT TimeZoneRule(const QTimeZone& zone, int year);

// The names of every zone and link of the system's tz database, as tzdata.zi lists them; the
// zones the time-zone library knows when that file cannot be read.
QStringList TimeZoneNames();

}  // namespace platform
