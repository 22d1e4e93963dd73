/*
 * Turns a power or energy figure into display text; the public functions only choose a threshold
 * and unit words, and one helper does the rest.
 */
#include "PowerText.h"

#include "support/NoValue.h"
#include "support/modFormatting.h"

namespace {

struct Units {
    const char* missing;
    const char* base;
    const char* kilo;
};

QString FormatScaled(double value, int32_t digits, double threshold, const Units& units) {
    // Tested first, or the marker for a missing value would be formatted as a number.
    if (value == NoValue) return QString::fromLatin1(units.missing);
    // A value equal to the threshold keeps the base unit: with 1000, 1000 stays in W while 1500
    // becomes 1.5 kW.
    if (value <= threshold)
        return modFormatting::FormatNumberAuto(value, digits) + QLatin1String(units.base);
    return modFormatting::FormatNumberAuto(value / 1000, digits) + QLatin1String(units.kilo);
}

}  // namespace

QString FormatPower(double watts, int32_t digits, bool shortForm) {
    // The long form stays in watts up to 10000 W, the short form up to 1000 W.
    if (shortForm) return FormatScaled(watts, digits, 1000, {"--- W", " W", " kW"});
    return FormatScaled(watts, digits, 10000, {"--- Watts", " Watts", " Kilowatts"});
}

QString FormatEnergy(double wh, int32_t digits, bool shortForm) {
    if (shortForm) return FormatScaled(wh, digits, 1000, {"--- Wh", " Wh", " kWh"});
    return FormatScaled(wh, digits, 1000, {"--- Watt-hours", " Watt-hours", " Kilowatt-hours"});
}
