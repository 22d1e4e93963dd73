#pragma once

#include <cstdint>

// What a page shows: watts (on the Total Usage page the peak demand), watt-hours, their cost
// (Wh x Mils / 1000) or their CO2 in pounds (Wh x CO2perKWh / 1000). The value of every unit
// selector.
enum class DisplayUnit : int32_t { Power = 0, Energy = 1, Cost = 2, CO2 = 3 };
