#pragma once

#include <array>
#include <cstdint>

// The average electricity price and CO2 emissions rate of every US state and the District of
// Columbia, built into the program: the options dialog's "Service State:" list offers them as
// defaults for its price and CO2 boxes.
namespace modStateRates {

struct StateRate {
    const char* Code;  // the two-letter postal code the list shows
    double CO2perKWh;  // lbs of CO2 per kWh
    double Mils;       // price in $ per kWh
};

// The list's entries in its order (alphabetical by code); a row's index is its list position.
inline constexpr std::array<StateRate, 51> kStateRates = {{
    {"AK", 1.106, 0.133},  {"AL", 1.299, 0.08},   {"AR", 1.28, 0.08},    {"AZ", 1.219, 0.0886},
    {"CA", 0.7, 0.1251},   {"CO", 1.986, 0.0906}, {"CT", 0.754, 0.1364}, {"DC", 3.614, 0.091},
    {"DE", 1.804, 0.0901}, {"FL", 1.348, 0.0962}, {"GA", 1.388, 0.0864}, {"HI", 1.655, 0.207},
    {"IA", 1.943, 0.0927}, {"ID", 0.144, 0.0629}, {"IL", 1.155, 0.0834}, {"IN", 2.098, 0.075},
    {"KS", 1.871, 0.079},  {"KY", 2.051, 0.0657}, {"LA", 1.201, 0.0887}, {"MA", 1.226, 0.1344},
    {"MD", 1.293, 0.0846}, {"ME", 0.772, 0.1323}, {"MI", 1.413, 0.084},  {"MN", 1.588, 0.0828},
    {"MO", 1.881, 0.0708}, {"MS", 1.409, 0.0871}, {"MT", 1.573, 0.081},  {"NC", 1.218, 0.0865},
    {"ND", 2.386, 0.0699}, {"NE", 1.503, 0.0714}, {"NH", 0.779, 0.1351}, {"NJ", 0.713, 0.1174},
    {"NM", 1.992, 0.0913}, {"NV", 1.573, 0.102},  {"NY", 0.907, 0.1572}, {"OH", 1.779, 0.0851},
    {"OK", 1.726, 0.0795}, {"OR", 0.456, 0.0725}, {"PA", 1.216, 0.0986}, {"RI", 1.071, 0.1304},
    {"SC", 0.915, 0.0867}, {"SD", 1.215, 0.0777}, {"TN", 1.266, 0.0698}, {"TX", 1.472, 0.1093},
    {"UT", 2.121, 0.0752}, {"VA", 1.211, 0.0816}, {"VT", 0.007, 0.1296}, {"WA", 0.36, 0.0654},
    {"WI", 1.713, 0.0966}, {"WV", 1.988, 0.0621}, {"WY", 2.278, 0.0748},
}};

// The row at a list position; nothing (nullptr) for a position outside the table, such as -1
// for a list without a selection.
constexpr const StateRate* StateRateAt(int32_t position) {
    if (position < 0 || position >= static_cast<int32_t>(kStateRates.size())) return nullptr;
    return &kStateRates[static_cast<size_t>(position)];
}

}  // namespace modStateRates
