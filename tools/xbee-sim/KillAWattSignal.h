#pragma once

#include "FrameEncoder.h"

#include <cstdint>

namespace xbeesim {

// What one simulated meter's radio reports: the appliance's real power and power factor
// (the current lagging) on a line at the meter's nominal voltage.
struct MeterLoad {
    uint16_t address = 1;
    double watts = 100;
    double powerFactor = 1;
    double nominalVoltage = 120;
};

inline constexpr int kSamplesPerFrame = 19;

// The frame a Kill-A-Watt's radio sends for the load: 19 samples of A0 (the voltage, centred
// at 512) and A4 (the current, centred at 498), 10-bit values, one sample every 1/17 of a
// line cycle (0.98 ms at 60 Hz). The values are chosen so that a meter with the default
// calibration (nominal/200 volts per count, 15.5 counts per ampere) reads the nominal
// voltage within +0.06 % and the power within nominal/2000 W (0.06 W at 120 V), although it
// sums only samples 2..18 and divides by 19: the current amplitude makes up for that, and
// the rounding of a few current samples to the other neighbouring count cancels the
// quantisation. withCurrent false leaves A4 out, as a radio with a dead current input.
// Throws std::invalid_argument for a load that the inputs cannot carry.
IOSampleFrame KillAWattFrame(const MeterLoad& load, uint8_t rssi, bool withCurrent = true);

}  // namespace xbeesim
