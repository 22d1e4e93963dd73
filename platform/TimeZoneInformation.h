#pragma once

#include "platform/TimeZoneRules.h"

#include <array>
#include <cstdint>

namespace platform {

inline constexpr uint32_t TIME_ZONE_ID_UNKNOWN = 0;  // the zone has no daylight time this year
inline constexpr uint32_t TIME_ZONE_ID_STANDARD = 1;
inline constexpr uint32_t TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr uint32_t TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

struct TIME_ZONE_INFORMATION {
    int32_t Bias = 0;
    std::array<char16_t, 32> StandardName{};  // NUL-terminated unless all 32 are used
    SYSTEMTIME StandardDate;
    int32_t StandardBias = 0;
    std::array<char16_t, 32> DaylightName{};
    SYSTEMTIME DaylightDate;
    int32_t DaylightBias = 0;
};

// The computer's current time zone (the TZ variable, else the system's setting) with the rule
// in force in the clock's year. Both names are the zone's tz name ("Europe/Dublin"), which
// names its key in the registry's time-zone database. The result says whether the clock is
// in standard or daylight time now; TIME_ZONE_ID_INVALID when the zone is unknown to the tz
// database or its name is longer than the 32 characters a name may have.
uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& information);

}  // namespace platform
