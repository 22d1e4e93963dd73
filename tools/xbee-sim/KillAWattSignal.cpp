#include "KillAWattSignal.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace xbeesim {
namespace {

constexpr int kSamplesPerCycle = 17;
constexpr int kVoltageCentre = 512;
constexpr int kCurrentCentre = 498;
constexpr double kCountsPerAmpere = 15.5;
constexpr double kPi = std::numbers::pi;
// The first sample lies half a sample step past the crest: the highest and the lowest
// samples are then equally far from the crests, so the span's midpoint is the centre.
constexpr double kFirstPhase = kPi / 2 + kPi / (2 * kSamplesPerCycle);

using Counts = std::array<int, kSamplesPerFrame>;

double Phase(int sample) {
    return kFirstPhase + 2 * kPi * sample / kSamplesPerCycle;
}

// Voltage samples whose span the meter reads as its nominal voltage: span x (nominal/200)
// / (2 sqrt 2) = nominal, i.e. a span of 400 sqrt 2 counts whatever the nominal voltage.
Counts VoltageCounts() {
    const double amplitude = 200 * std::numbers::sqrt2 / std::cos(kPi / (2 * kSamplesPerCycle));
    Counts v{};
    for (int k = 0; k < kSamplesPerFrame; ++k)
        v[k] = int(std::lround(amplitude * std::sin(Phase(k))));
    return v;
}

// The meter reads sum(v x c) over the samples 2..n-1 (indexes 1..n-2) times volts and amps
// per count, divided by n.
long ReadProduct(const Counts& v, const Counts& c) {
    long sum = 0;
    for (int k = 1; k < kSamplesPerFrame - 1; ++k) sum += long(v[k]) * c[k];
    return sum;
}

Counts CurrentCounts(const Counts& v, double target, double lag) {
    double weight = 0;
    for (int k = 1; k < kSamplesPerFrame - 1; ++k) weight += v[k] * std::sin(Phase(k) - lag);
    const double amplitude = weight > 0 ? target / weight : 0;
    Counts c{};
    for (int k = 0; k < kSamplesPerFrame; ++k)
        c[k] = int(std::lround(amplitude * std::sin(Phase(k) - lag)));

    // Rounding leaves the product off by up to a few hundred counts squared; moving single
    // samples to their other neighbouring count, each at most once, takes most of that out.
    double residual = target - double(ReadProduct(v, c));
    std::array<bool, kSamplesPerFrame> moved{};
    for (;;) {
        int best = -1;
        int bestStep = 0;
        double bestResidual = std::abs(residual);
        for (int k = 1; k < kSamplesPerFrame - 1; ++k) {
            if (moved[k] || v[k] == 0) continue;
            const int step = (residual > 0) == (v[k] > 0) ? 1 : -1;
            const double after = std::abs(residual - step * v[k]);
            if (after < bestResidual) {
                best = k;
                bestStep = step;
                bestResidual = after;
            }
        }
        if (best < 0) return c;
        c[best] += bestStep;
        residual -= bestStep * v[best];
        moved[best] = true;
    }
}

}  // namespace

IOSampleFrame KillAWattFrame(const MeterLoad& load, uint8_t rssi, bool withCurrent) {
    if (!(load.nominalVoltage > 0))
        throw std::invalid_argument("the nominal voltage must be above 0");
    if (!(load.watts >= 0)) throw std::invalid_argument("the power must not be negative");
    if (!(load.powerFactor > 0 && load.powerFactor <= 1))
        throw std::invalid_argument("the power factor must be above 0 and at most 1");

    const Counts v = VoltageCounts();
    const double voltsPerCount = load.nominalVoltage / 200;
    const double target = load.watts * kSamplesPerFrame * kCountsPerAmpere / voltsPerCount;
    const Counts c = CurrentCounts(v, target, std::acos(load.powerFactor));
    for (const int count : c) {
        if (kCurrentCentre + count < 0 || kCurrentCentre + count > 1023)
            throw std::invalid_argument("the current is beyond the meter's current input");
    }

    IOSampleFrame frame;
    frame.sourceAddress = load.address;
    frame.rssi = rssi;
    frame.channelMask = withCurrent ? kAnalogA0 | kAnalogA4 : kAnalogA0;
    for (int k = 0; k < kSamplesPerFrame; ++k) {
        IOSample sample;
        sample.analog.push_back(uint16_t(kVoltageCentre + v[k]));
        if (withCurrent) sample.analog.push_back(uint16_t(kCurrentCentre + c[k]));
        frame.samples.push_back(sample);
    }
    return frame;
}

}  // namespace xbeesim
