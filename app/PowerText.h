#pragma once

#include <QString>

#include <cstdint>

// Watts and watt-hours as the whole program writes them: watts up to a threshold, kilowatts
// above it, short (W, kWh) or long (Watts, Kilowatt-hours) unit words, and dashes for a
// missing value. Digits as for modFormatting::FormatNumberAuto (-1 automatic).

QString FormatPower(double watts, int32_t digits, bool shortForm);
QString FormatEnergy(double wh, int32_t digits, bool shortForm);
