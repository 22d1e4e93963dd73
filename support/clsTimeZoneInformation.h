#pragma once

#include "support/clsSystemTime.h"

#include <cstdint>

// One rule set of a time zone. Biases are minutes with the platform's sign: UTC = local time +
// Bias, plus DaylightBias in daylight time. StandardBias is kept as read; the conversion does
// not apply it.
struct clsTimeZoneInformation {
    int32_t Year = 0;  // the year of a per-year rule, 0 for the zone's static rule
    int32_t Bias = 0;
    int32_t DaylightBias = 0;
    clsSystemTime DaylightDate;  // the start of daylight time
    int32_t StandardBias = 0;
    clsSystemTime StandardDate;  // the end of daylight time
};
