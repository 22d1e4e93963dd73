/*
 * Turns the samples of one power meter into live readings, period totals, peaks and a
 * multi-resolution history, and keeps them in the registry. A radio frame or a demo reading ends
 * in AddSample, which derives energy from the tick difference and calendar boundaries from the
 * previous timestamp. It then updates totals and history before rolling expired periods over and
 * storing the new time, an order the boundary counts depend on. Each history level takes its
 * current demand from a finer one, so levels are updated from fine to coarse. Saving and loading
 * share one table of named values, while KillAWattSubkeys turns meter names into distinct registry
 * key names.
 */
#include "clsKillAWatt.h"

#include "meters/clsXBee.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "support/StoredText.h"
#include "support/modArray.h"
#include "support/modDate.h"
#include "support/modNumeric.h"
#include "support/modRegistry.h"

#include <QList>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Slots per level, in the order of kIntervalNames: seconds of a minute, minutes of an hour, hours
// of a day, days of a week, days of a month, months of a year. AverageDemand has the first three
// sizes written into its index arithmetic, so they must change together.
constexpr int32_t kSlots[kHistoryIntervals] = {60, 60, 24, 7, 31, 12};
constexpr double kTwoRootTwo = 2.82842712474619;  // peak-to-peak of a sine over its rms value
constexpr int16_t kVoltageChannel = 1;            // A0
constexpr int16_t kCurrentChannel = 5;            // A4

// The counters are 32-bit: a sum that leaves the range is an overflow, never a wrap.
int32_t AddChecked(int32_t counter, int64_t seconds) {
    // Adding in 64 bits lets the sum be formed exactly before it is tested; a 32-bit addition
    // would already have overflowed.
    const int64_t sum = int64_t{counter} + seconds;
    if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min())
        throw ProgramError::Overflow(QStringLiteral("clsKillAWatt"));
    return static_cast<int32_t>(sum);
}

[[noreturn]] void PacketOverflow() {
    throw ProgramError::Overflow(QStringLiteral("clsKillAWatt.ProcessPacket"));
}

// Narrows a result computed in 32 bits and throws when it does not fit, so sample arithmetic fails
// loudly instead of changing sign.
inline int16_t Checked16(int32_t value) {
    if (value > std::numeric_limits<int16_t>::max() || value < std::numeric_limits<int16_t>::min())
        PacketOverflow();
    return static_cast<int16_t>(value);
}

// A shift count for a level; anything beyond the level's size empties it all the same.
int32_t ShiftCount(int64_t boundaries) {
    // The limit is applied before the narrowing, so a gap of billions of seconds cannot wrap into
    // a small or negative count. 1000 exceeds the longest level, which has 60 slots.
    return static_cast<int32_t>(std::min<int64_t>(boundaries, 1000));
}

// The last slot is the current, still growing one; older slots lie before it and move left as time
// passes.
double& LastSlot(DoubleArray& level) {
    return level(level.UBound());
}

// Adds energy to a current usage slot; an empty slot starts from 0, so the energy of a new
// meter, a reset one or a freshly seeded Total is not lost in the marker.
void AddToSlot(double& slot, double wh) {
    slot = (slot == NoValue ? 0.0 : slot) + wh;
}

}  // namespace

// The levels get their fixed sizes here, and later code overwrites their elements without resizing
// them. The nominal voltage is set before the voltage scaler because the scaler's default and
// limits follow it.
clsKillAWatt::clsKillAWatt() {
    for (int32_t i = 0; i < kHistoryIntervals; ++i) {
        demandRecent_[i] = Level(0, kSlots[i] - 1);
        usageRecent_[i] = Level(0, kSlots[i] - 1);
        modArray::ArrayFill(demandRecent_[i], NoValue);
        modArray::ArrayFill(usageRecent_[i], NoValue);
    }
    SetName(QStringLiteral("New Appliance"));
    SetXBeeAddress(0);
    SetNominalVoltage(120);
    SetNominalFrequency(60);
    SetAlarmActive(false);
    SetAlarmUpperLimit(500);
    SetAlarmLowerLimit(0);
    SetAlarmDuration(60);
    SetAlarmInterval(600);
    SetCurrentOffset(DefaultCurrentOffset());
    SetCurrentScaler(DefaultCurrentScaler());
    SetVoltageScaler(DefaultVoltageScaler());
}

// Switching on from off starts the notify counter at the full interval, so with an interval of 600
// it stands at 600 at once. Setting true again keeps that counter but still restarts the duration
// count.
void clsKillAWatt::SetAlarmActive(bool value) {
    durationCounter_ = 0;
    if (value && !alarmActive_) notifyCounter_ = alarmInterval_;
    if (!value) notifyCounter_ = 0;
    alarmActive_ = value;
}

void clsKillAWatt::SetAlarmDuration(int32_t seconds) {
    // Writing the same duration back must not restart a count that is under way.
    if (seconds == alarmDuration_) return;
    alarmDuration_ = seconds;
    durationCounter_ = 0;
}

void clsKillAWatt::SetAlarmInterval(int32_t seconds) {
    if (seconds == alarmInterval_) return;
    alarmInterval_ = seconds;
    // A changed interval counts as fully elapsed, as when the alarm is switched on.
    notifyCounter_ = seconds;
}

// Until a packet with samples has been processed this returns false and leaves both arrays as the
// caller passed them. The arrays run from 1, like the sample numbers of the frame.
bool clsKillAWatt::GetLastPacketSamples(DoubleArray& volts, DoubleArray& amps) const {
    if (packetVolts_.Count() < 1) return false;
    volts = packetVolts_;
    amps = packetAmps_;
    return true;
}

void clsKillAWatt::SetCurrentOffset(int16_t counts) {
    // The offset is subtracted from raw current samples, so it is held to the ten-bit range 0 to
    // 1023.
    currentOffset_ = modNumeric::ClampInteger(counts, 0, 1023);
}

// Calibration may move the scaler by at most a quarter either way from its default; a value beyond
// that is pulled to the limit without an error.
void clsKillAWatt::SetCurrentScaler(double ampsPerCount) {
    currentScaler_ = modNumeric::ClampDouble(ampsPerCount, 0.75 * DefaultCurrentScaler(),
                                             1.25 * DefaultCurrentScaler());
}

// The limits come from the default at the moment of the call, so set the nominal voltage first or
// the value is clamped against the old range.
void clsKillAWatt::SetVoltageScaler(double voltsPerCount) {
    voltageScaler_ = modNumeric::ClampDouble(voltsPerCount, 0.75 * DefaultVoltageScaler(),
                                             1.25 * DefaultVoltageScaler());
}

bool clsKillAWatt::IsReceiving() const {
    return IsReceiving(platform::Now());
}

// A zero timestamp means that no sample time is recorded. A difference of 4 seconds still counts
// as receiving and 5 does not, the same limit at which UpdateRecentHistory starts to leave gaps.
bool clsKillAWatt::IsReceiving(double now) const {
    if (timestamp_ == 0) return false;
    return platform::DateDiff(platform::DateInterval::Second, timestamp_, now) < 5;
}

// Relates the average demand, or the latest watts when seconds is zero or negative, to the peak
// since the last reset: 150 W against a peak of 600 W gives 0.25. A missing average or a zero peak
// gives NoValue, which also avoids the division by zero.
double clsKillAWatt::LoadFactor(int32_t seconds) const {
    const double power = seconds <= 0 ? watts_ : AverageDemand(seconds);
    if (power == NoValue || peak_[SinceReset] == 0) return NoValue;
    return power / peak_[SinceReset];
}

// Checks the range before the cast, since a negative period would become a huge unsigned index.
// The period accessors go through here and so throw on a bad period, unlike the history accessors,
// which return an empty array or do nothing.
size_t clsKillAWatt::PeriodIndex(int32_t period) {
    if (period < 0 || period >= kUsagePeriods)
        throw ProgramError::SubscriptOutOfRange(QStringLiteral("clsKillAWatt"));
    return static_cast<size_t>(period);
}

double clsKillAWatt::PeakTime(int32_t period) const {
    return peakTime_[PeriodIndex(period)];
}
void clsKillAWatt::SetPeakTime(int32_t period, double when) {
    peakTime_[PeriodIndex(period)] = when;
}
double clsKillAWatt::Peak(int32_t period) const {
    return peak_[PeriodIndex(period)];
}
void clsKillAWatt::SetPeak(int32_t period, double watts) {
    peak_[PeriodIndex(period)] = watts;
}
double clsKillAWatt::Usage(int32_t period) const {
    return usage_[PeriodIndex(period)];
}
void clsKillAWatt::SetUsage(int32_t period, double wh) {
    usage_[PeriodIndex(period)] = wh;
}

void clsKillAWatt::GenerateDemoSample(double when, int32_t tick) {
    using platform::Rnd;
    // Varies by up to 1 percent either side of nominal: at 120 V the result lies between 118.8 and
    // 121.2 V.
    const double volts = nominalVoltage_ + (Rnd() - 0.5) * nominalVoltage_ * 0.02;
    const double amps = (Rnd() - 0.5) * 0.2;
    // The base load is chosen once and then drifts from sample to sample. It continues from the
    // last hour's average if there is one, so the history shows no jump; otherwise it starts at
    // random between 60 and 500 W.
    if (demoBaseWatts_ == 0 || demoBaseWatts_ == NoValue) {
        demoBaseWatts_ = AverageDemand(3600);
        if (demoBaseWatts_ == 0 || demoBaseWatts_ == NoValue) demoBaseWatts_ = Rnd() * 440 + 60;
    }
    const double timeOfDay = platform::TimeOnly(when);
    // The base creeps up in the morning window and down in the evening one, by at most 0.02
    // percent a sample, and holds its level at other times.
    if (modDate::IsDateBetween(timeOfDay, platform::TimeSerial(6, 0, 0),
                               platform::TimeSerial(9, 30, 0), true)) {
        demoBaseWatts_ += Rnd() * 0.0002 * demoBaseWatts_;
    } else if (modDate::IsDateBetween(timeOfDay, platform::TimeSerial(16, 30, 0),
                                      platform::TimeSerial(20, 0, 0), true)) {
        demoBaseWatts_ -= Rnd() * 0.0002 * demoBaseWatts_;
    }
    // Adds noise of up to 1.5 percent either side of the base without changing the base itself, so
    // the noise does not accumulate.
    const double watts = demoBaseWatts_ + (Rnd() - 0.5) * demoBaseWatts_ * 0.03;
    AddSample(volts, amps, watts, when, tick);
}

void clsKillAWatt::AddSample(double volts, double amps, double watts, double when, int32_t tick) {
    volts_ = volts;
    amps_ = amps;
    watts_ = watts;

    // Every count below runs from the previous sample's time to this one; a first sample
    // counts nothing.
    const platform::BoundaryCounts counts =
        timestamp_ == 0 ? platform::BoundaryCounts{} : platform::CountBoundaries(timestamp_, when);
    const int64_t elapsed = counts.seconds;

    // The tick difference in wrapping 32-bit arithmetic, so the one sample that spans the
    // tick count's change of sign still gets its true interval.
    int32_t delta = 0;
    if (hasLastTick_)
        delta =
            static_cast<int32_t>(static_cast<uint32_t>(tick) - static_cast<uint32_t>(lastTick_));
    // The tick is kept apart from the timestamp: energy follows the tick count, so a clock that is
    // set does not distort it, while slots and periods follow the clock.
    lastTick_ = tick;
    hasLastTick_ = true;

    // The delta is in milliseconds, so 1000 ms at 360 W adds 0.1 Wh. A first sample, or a tick
    // that did not advance, adds no energy.
    const double wh = delta > 0 ? delta / 3600000.0 * watts : 0.0;
    // Yesterday is left out because RollOver fills it. The sample that crosses midnight is still
    // booked to the old day here, since the rollover comes later.
    for (int32_t i = Today; i <= SinceReset; ++i) {
        usage_[i] += wh;
        // A zero peak time marks a period without a peak yet. Its first sample must set the peak
        // even when it is not above 0; a first reading of -200 W would otherwise leave the peak at
        // 0.
        if (peakTime_[i] == 0 || watts > peak_[i]) {
            peak_[i] = watts;
            peakTime_[i] = when;
        }
    }

    if (timestamp_ != 0) UpdateRecentHistory(watts, wh, counts);
    if (timestamp_ != 0 && when != 0) RollOver(counts);
    // Stored only after the history and the rollover, which work from the old time. A zero time
    // makes the next sample count as a first one.
    timestamp_ = when;

    if (alarmActive_) {
        // Each sample outside the limits adds the whole seconds since the previous one, and a
        // value equal to a limit counts as inside. With samples 2 s apart, three outside in a row
        // bring a zero count to 6, and the next one inside clears it.
        if (watts > alarmUpperLimit_ || watts < alarmLowerLimit_) {
            durationCounter_ = AddChecked(durationCounter_, elapsed);
        } else if (durationCounter_ < 0) {
            durationCounter_ = AddChecked(durationCounter_, elapsed);  // a clock set back
        } else {
            durationCounter_ = 0;
        }
    }
    // This runs on whether or not the alarm is active; SetAlarmActive gives it a fresh start when
    // the alarm is switched on.
    notifyCounter_ = AddChecked(notifyCounter_, elapsed);
}

// Moves the time without a sample: period totals that have expired roll over, but the recent
// history is not shifted and no energy is added.
void clsKillAWatt::SetTimestamp(double when) {
    if (when != 0 && timestamp_ != 0) RollOver(platform::CountBoundaries(timestamp_, when));
    timestamp_ = when;
}

void clsKillAWatt::RollOver(const platform::BoundaryCounts& counts) {
    if (counts.days != 0) {
        // Only a step of exactly one day makes today's figures yesterday's. After a longer gap, or
        // a clock set back over midnight, yesterday is unknown and is marked so.
        if (counts.days == 1) {
            usage_[Yesterday] = usage_[Today];
            peak_[Yesterday] = peak_[Today];
            peakTime_[Yesterday] = peakTime_[Today];
        } else {
            usage_[Yesterday] = NoValue;
            peak_[Yesterday] = NoValue;
            peakTime_[Yesterday] = 0;
        }
        // The zero peak time makes the next sample set the new peak, whatever its size. ToDate and
        // SinceReset are not touched by any rollover.
        usage_[Today] = peak_[Today] = peakTime_[Today] = 0;
    }
    if (counts.weeks != 0) usage_[ThisWeek] = peak_[ThisWeek] = peakTime_[ThisWeek] = 0;
    if (counts.months != 0) usage_[ThisMonth] = peak_[ThisMonth] = peakTime_[ThisMonth] = 0;
    if (counts.years != 0) usage_[ThisYear] = peak_[ThisYear] = peakTime_[ThisYear] = 0;
}

void clsKillAWatt::UpdateRecentHistory(double watts, double wh,
                                       const platform::BoundaryCounts& counts) {
    using modArray::ShiftArrayLeft;

    Level& minuteDemand = demandRecent_[Minute];
    Level& minuteUsage = usageRecent_[Minute];
    // Five seconds or more count as lost reception. A gap of 10 s shifts in ten empty slots and
    // fills only the last, which receives the energy of the whole gap.
    if (counts.seconds >= 5) {
        ShiftDemand(Minute, ShiftCount(counts.seconds), NoValue);
        ShiftArrayLeft(minuteUsage, ShiftCount(counts.seconds), NoValue);
        LastSlot(minuteDemand) = watts;
        LastSlot(minuteUsage) = wh;
    } else if (counts.seconds >= 1) {
        // Each elapsed second held the sample's power, and the sample's energy is spread evenly
        // over them, so the minute's slots add up to the energy received in it.
        const auto s = static_cast<int32_t>(counts.seconds);
        // With 3 s elapsed at 360 W and 0.3 Wh, three slots get 360 W and 0.1 Wh each.
        ShiftDemand(Minute, s, watts);
        ShiftArrayLeft(minuteUsage, s, wh / s);
    } else {
        // Within the same second only energy is added; the demand slot keeps the value it already
        // has.
        AddToSlot(LastSlot(minuteUsage), wh);
    }

    // The coarser levels: shift by the boundaries passed, then fill the current slots.
    const auto roll = [&](int32_t interval, int64_t boundaries, int32_t finer) {
        Level& usage = usageRecent_[interval];
        if (boundaries > 0) {
            ShiftDemand(interval, ShiftCount(boundaries), NoValue);
            ShiftArrayLeft(usage, ShiftCount(boundaries), NoValue);
            LastSlot(usage) = 0;
        }
        // Boundaries that passed without a sample stay NoValue, while the current slot was just
        // set to 0 and collects energy. Its demand is the mean over all filled slots of the finer
        // level, so the current minute shows the average of the last 60 seconds, not of the minute
        // so far.
        AddToSlot(LastSlot(usage), wh);
        LastSlot(demandRecent_[interval]) = DemandAverage(finer);
    };
    // The order matters: each level averages the finer one, which must already hold this sample.
    roll(Hour, counts.minutes, Minute);
    roll(Day, counts.hours, Hour);

    // Week and Month both hold days; the Month level mirrors the Week level's current slots.
    if (counts.days > 0) {
        // Month needs its own shift because roll would also take its demand from a finer level,
        // whereas here it copies the finished Week slots.
        ShiftDemand(Month, ShiftCount(counts.days), NoValue);
        ShiftArrayLeft(usageRecent_[Month], ShiftCount(counts.days), NoValue);
        LastSlot(usageRecent_[Month]) = 0;
    }
    roll(Week, counts.days, Day);
    LastSlot(usageRecent_[Month]) = LastSlot(usageRecent_[Week]);
    LastSlot(demandRecent_[Month]) = LastSlot(demandRecent_[Week]);

    // Year averages the Month level, so it comes after the copy above.
    roll(Year, counts.months, Month);
}

// Demand levels are shifted through here so that the cached sum is dropped along with the move.
// Code that changes any slot but the last must clear the flag too, or DemandAverage returns a
// stale mean.
void clsKillAWatt::ShiftDemand(int32_t interval, int32_t count, double fill) {
    modArray::ShiftArrayLeft(demandRecent_[interval], count, fill);
    demandBeforeCurrent_[interval].valid = false;
}

// Between most samples only the current slot of a level changes, so the slots before it are
// summed again only after they moved. The sum runs in the same order as ArrayAverage's, so
// the mean is the same to the last bit; a sum that is not finite is left to ArrayAverage,
// which rules on overflow.
double clsKillAWatt::DemandAverage(int32_t interval) {
    // Slots holding NoValue are left out of both sum and count, so a partly filled level gives the
    // mean of what was received. With three earlier slots totalling 300 and a current slot of 100,
    // the result is 400 / 4 = 100; with no filled slot it is NoValue.
    const std::vector<double>& level = demandRecent_[interval].Elements();
    SlotsBeforeCurrent& before = demandBeforeCurrent_[interval];
    if (!before.valid) {
        before = {};
        for (size_t i = 0; i + 1 < level.size(); ++i) {
            if (level[i] == NoValue) continue;
            before.sum += level[i];
            ++before.count;
        }
        before.valid = true;
    }
    double sum = before.sum;
    int32_t count = before.count;
    // The current slot is added afresh on each call and stays out of the cache, which is why
    // writing to it through LastSlot needs no invalidation.
    if (level.back() != NoValue) {
        sum += level.back();
        ++count;
    }
    if (!std::isfinite(sum)) return modArray::ArrayAverage(demandRecent_[interval]);
    return count == 0 ? NoValue : sum / count;
}

DoubleArray clsKillAWatt::DemandRecent(int32_t interval) const {
    if (interval < 0 || interval >= kHistoryIntervals) return {};
    return demandRecent_[interval];
}

void clsKillAWatt::SetDemandRecent(int32_t interval, const DoubleArray& values) {
    if (interval < 0 || interval >= kHistoryIntervals) return;
    CopyIntoLevel(demandRecent_[interval], values);
    // The copied values may replace slots that the cached sum covers.
    demandBeforeCurrent_[interval].valid = false;
}

DoubleArray clsKillAWatt::UsageRecent(int32_t interval) const {
    if (interval < 0 || interval >= kHistoryIntervals) return {};
    return usageRecent_[interval];
}

void clsKillAWatt::SetUsageRecent(int32_t interval, const DoubleArray& values) {
    if (interval < 0 || interval >= kHistoryIntervals) return;
    CopyIntoLevel(usageRecent_[interval], values);
}

// Copies by position from the first slot and never resizes the level, which the fixed slot indexes
// rely on. A shorter array leaves the remaining slots as they were, and surplus values are
// dropped.
void clsKillAWatt::CopyIntoLevel(Level& level, const DoubleArray& values) {
    if (values.Dimensions() != 1) return;
    const auto& source = values.Elements();
    auto& target = level.Elements();
    std::copy_n(source.begin(), std::min(source.size(), target.size()), target.begin());
}

// Clears measurements but keeps the settings, the timestamp and the last tick, so the next sample
// still counts the energy since the previous one.
void clsKillAWatt::ResetData() {
    for (int32_t i = 0; i < kHistoryIntervals; ++i) {
        modArray::ArrayFill(demandRecent_[i], NoValue);
        modArray::ArrayFill(usageRecent_[i], NoValue);
        demandBeforeCurrent_[i].valid = false;
    }
    usage_.fill(0);
    peak_.fill(0);
    peakTime_.fill(0);
}

// Averages the newest slots of the finest level that covers the span: 10 s reads slots 50 to 59 of
// Minute, 600 s reads slots 50 to 59 of Hour. The divisions drop remainders, so 90 s reads one
// minute slot. Beyond a day the result is 0, not NoValue. LoadFactor keeps zero and negative spans
// away from here.
double clsKillAWatt::AverageDemand(int32_t seconds) const {
    if (seconds <= 60)
        return modArray::ArrayAverage(
            modArray::ArraySlice(demandRecent_[Minute], 60 - seconds, 59, false));
    if (seconds <= 3600)
        return modArray::ArrayAverage(
            modNumeric::SubArray(demandRecent_[Hour], 60 - seconds / 60, 59));
    if (seconds <= 86400)
        return modArray::ArrayAverage(
            modNumeric::SubArray(demandRecent_[Day], 24 - seconds / 3600, 23));
    return 0;
}

void clsKillAWatt::ProcessPacket(const clsXBee& xbee) {
    const int16_t n = xbee.SampleCount();
    // A frame without the voltage or the current input (another kind of sensor radio, or a
    // misconfigured one) carries no reading of this meter: "not carried" is no value to use.
    if (n > 0 &&
        (xbee.AnalogSample(1, kVoltageChannel) < 0 || xbee.AnalogSample(1, kCurrentChannel) < 0))
        return;

    // The arrays are replaced only when the sample count changes, so frames of equal length reuse
    // their storage.
    if (packetVolts_.Count() != n) {
        packetVolts_ = DoubleArray(1, n);
        packetAmps_ = DoubleArray(1, n);
        packetWatts_ = DoubleArray(1, n);
    }

    // Each sample is read from the parser once; a frame has at most 255.
    std::array<int16_t, 255> voltageSamples;
    std::array<int16_t, 255> currentSamples;
    int16_t max = 0;
    // Starts above the ten-bit range so that the first sample replaces it.
    int16_t min = 1024;
    for (int16_t i = 1; i <= n; ++i) {
        const int16_t a = xbee.AnalogSample(i, kVoltageChannel);
        voltageSamples[i - 1] = a;
        currentSamples[i - 1] = xbee.AnalogSample(i, kCurrentChannel);
        if (a > max) max = a;
        if (a < min) min = a;
    }
    // The midpoint of the wave serves as its zero line, found anew for each packet: extremes of
    // 800 and 200 give 500. No stored voltage offset is needed, unlike for the current.
    voltageMidpoint_ = static_cast<int16_t>(Checked16(int32_t{max} + min) / 2);

    double* const packetVolts = packetVolts_.Elements().data();
    double* const packetAmps = packetAmps_.Elements().data();
    double* const packetWatts = packetWatts_.Elements().data();
    const int16_t midpoint = voltageMidpoint_;
    const int16_t offset = currentOffset_;
    const double voltageScaler = voltageScaler_;
    const double currentScaler = currentScaler_;
    double ampsSum = 0;
    double wattsSum = 0;
    for (int i = 0; i < n; ++i) {
        const double volts = Checked16(voltageSamples[i] - midpoint) * voltageScaler;
        const double amps = Checked16(currentSamples[i] - offset) * currentScaler;
        const double watts = volts * amps;
        packetVolts[i] = volts;
        packetAmps[i] = amps;
        packetWatts[i] = watts;
        // The first and the last sample of the packet are left out of the sums.
        if (i >= 1 && i <= n - 2) {
            ampsSum += amps;
            wattsSum += watts;
        }
    }

    double volts = 0, amps = 0, watts = 0;
    if (n != 0) {
        // Derives the rms voltage from the peak-to-peak span, assuming a sine: 340 V from peak to
        // peak gives about 120.2 V.
        volts = Checked16(max - min) * voltageScaler_ / kTwoRootTwo;
        amps = ampsSum / n;
        // A negative mean power is raised to 0 before it reaches the totals.
        watts = modNumeric::MaxDouble(wattsSum / n, 0);
    }
    // Uses the time and tick at which the frame was received, so a delay before processing does
    // not change its energy or its slot.
    AddSample(volts, amps, watts, xbee.ReceivedTime(), xbee.ReceivedTick());
}

// ---------------------------------------------------------------------------------------------
// Persistence: one REG_SZ value per member, in the stored text forms.

namespace {

// These names are indexed by interval and end the stored value names, as in "DemandRecentMinute".
// Renaming one would leave values already stored under the old name unread.
const char* const kIntervalNames[kHistoryIntervals] = {"Minute", "Hour",  "Day",
                                                       "Week",   "Month", "Year"};
const char* const kPeriodNames[kUsagePeriods] = {"Yesterday", "Today",  "ThisWeek",  "ThisMonth",
                                                 "ThisYear",  "ToDate", "SinceReset"};

// The kind selects the parser in ReadBack, and Array also selects joining on save and skipping of
// empty text on load.
enum class Kind { Text, Integer, Long, Double, Boolean, Date, Array };

// One stored value of a meter: its name, what it is, and how the member is read and set.
struct StoredValue {
    QString name;
    Kind kind;
    std::function<QVariant(const clsKillAWatt&)> get;
    std::function<void(clsKillAWatt&, const QVariant&)> set;
};

// Wraps the number in its own type so that a date can be told from a plain Double when it is
// turned into text.
QVariant DateValue(double date) {
    return QVariant::fromValue(OleDateTime{date});
}

// The values in the order they are written. The load applies them in the same order except
// that NominalVoltage comes before VoltageScaler, whose limits follow the nominal voltage.
const std::vector<StoredValue>& StoredValues() {
    using M = clsKillAWatt;
    // Built once and not changed afterwards; LoadOrder keeps pointers to its elements, so adding
    // to it later could leave them dangling.
    static const std::vector<StoredValue> values = [] {
        // Loading goes through the public setters, so stored values meet the same limits as new
        // ones. Timestamp stands before the period values because setting it can roll periods
        // over, which would wipe totals that were already loaded.
        std::vector<StoredValue> v = {
            {"Name", Kind::Text, [](const M& m) { return QVariant(m.Name()); },
             [](M& m, const QVariant& x) { m.SetName(x.toString()); }},
            {"XBeeAddress", Kind::Integer,
             [](const M& m) { return QVariant::fromValue(m.XBeeAddress()); },
             [](M& m, const QVariant& x) { m.SetXBeeAddress(x.value<int16_t>()); }},
            {"AlarmActive", Kind::Boolean, [](const M& m) { return QVariant(m.AlarmActive()); },
             [](M& m, const QVariant& x) { m.SetAlarmActive(x.toBool()); }},
            {"AlarmUpperLimit", Kind::Double,
             [](const M& m) { return QVariant(m.AlarmUpperLimit()); },
             [](M& m, const QVariant& x) { m.SetAlarmUpperLimit(x.toDouble()); }},
            {"AlarmLowerLimit", Kind::Double,
             [](const M& m) { return QVariant(m.AlarmLowerLimit()); },
             [](M& m, const QVariant& x) { m.SetAlarmLowerLimit(x.toDouble()); }},
            {"AlarmDuration", Kind::Long, [](const M& m) { return QVariant(m.AlarmDuration()); },
             [](M& m, const QVariant& x) { m.SetAlarmDuration(x.toInt()); }},
            {"AlarmInterval", Kind::Long, [](const M& m) { return QVariant(m.AlarmInterval()); },
             [](M& m, const QVariant& x) { m.SetAlarmInterval(x.toInt()); }},
            {"CurrentOffset", Kind::Integer,
             [](const M& m) { return QVariant::fromValue(m.CurrentOffset()); },
             [](M& m, const QVariant& x) { m.SetCurrentOffset(x.value<int16_t>()); }},
            {"CurrentScaler", Kind::Double, [](const M& m) { return QVariant(m.CurrentScaler()); },
             [](M& m, const QVariant& x) { m.SetCurrentScaler(x.toDouble()); }},
            {"VoltageScaler", Kind::Double, [](const M& m) { return QVariant(m.VoltageScaler()); },
             [](M& m, const QVariant& x) { m.SetVoltageScaler(x.toDouble()); }},
            {"NominalVoltage", Kind::Double,
             [](const M& m) { return QVariant(m.NominalVoltage()); },
             [](M& m, const QVariant& x) { m.SetNominalVoltage(x.toDouble()); }},
            {"NominalFrequency", Kind::Double,
             [](const M& m) { return QVariant(m.NominalFrequency()); },
             [](M& m, const QVariant& x) { m.SetNominalFrequency(x.toDouble()); }},
            {"Timestamp", Kind::Date, [](const M& m) { return DateValue(m.Timestamp()); },
             [](M& m, const QVariant& x) { m.SetTimestamp(x.toDouble()); }},
        };
        // The stored lambdas outlive this loop, so they copy the index and the member pointers
        // instead of referring to them.
        const auto history = [&](const char* prefix, auto getter, auto setter) {
            for (int32_t i = 0; i < kHistoryIntervals; ++i) {
                v.push_back(
                    {QString::fromLatin1(prefix) + QLatin1String(kIntervalNames[i]), Kind::Array,
                     [=](const M& m) { return QVariant::fromValue((m.*getter)(i)); },
                     [=](M& m, const QVariant& x) { (m.*setter)(i, x.value<DoubleArray>()); }});
            }
        };
        history("DemandRecent", &M::DemandRecent, &M::SetDemandRecent);
        history("UsageRecent", &M::UsageRecent, &M::SetUsageRecent);
        const auto periods = [&](const char* prefix, Kind kind, auto getter, auto setter) {
            for (int32_t p = 0; p < kUsagePeriods; ++p) {
                v.push_back({QString::fromLatin1(prefix) + QLatin1String(kPeriodNames[p]), kind,
                             [=](const M& m) {
                                 const double value = (m.*getter)(p);
                                 return kind == Kind::Date ? DateValue(value) : QVariant(value);
                             },
                             [=](M& m, const QVariant& x) { (m.*setter)(p, x.toDouble()); }});
            }
        };
        periods("Usage", Kind::Double, &M::Usage, &M::SetUsage);
        periods("Peak", Kind::Double, &M::Peak, &M::SetPeak);
        periods("PeakTime", Kind::Date, &M::PeakTime, &M::SetPeakTime);
        v.push_back({"ChannelType", Kind::Long,
                     [](const M& m) { return QVariant(m.ChannelType()); },
                     [](M& m, const QVariant& x) { m.SetChannelType(x.toInt()); }});
        return v;
    }();
    return values;
}

// The values in the order the load applies them.
const std::vector<const StoredValue*>& LoadOrder() {
    static const std::vector<const StoredValue*> order = [] {
        std::vector<const StoredValue*> o;
        for (const StoredValue& v : StoredValues()) o.push_back(&v);
        const auto named = [&](const char* name) {
            return std::find_if(o.begin(), o.end(), [&](const StoredValue* v) {
                return v->name == QLatin1String(name);
            });
        };
        // The two entries are neighbours, so the swap moves nothing else. Both names must exist in
        // the table, as the search result is used without a test.
        std::iter_swap(named("VoltageScaler"), named("NominalVoltage"));
        return o;
    }();
    return order;
}

// The stored text converted to the value's kind; an invalid QVariant when it does not convert.
QVariant ReadBack(Kind kind, const QString& text) {
    bool ok = true;
    QVariant value;
    switch (kind) {
        case Kind::Text:
            return text;
        case Kind::Integer:
            value = QVariant::fromValue(StoredText::ParseInteger(text, &ok));
            break;
        case Kind::Long:
            value = QVariant(StoredText::ParseLong(text, &ok));
            break;
        case Kind::Double:
            value = QVariant(StoredText::ParseNumber(text, &ok));
            break;
        case Kind::Boolean:
            value = QVariant(StoredText::ParseBoolean(text, &ok));
            break;
        case Kind::Date:
            value = QVariant(StoredText::ParseDate(text, &ok));
            break;
        case Kind::Array: {
            // Splitting reports failure through an array without storage, not through ok. The
            // comma must match the one SaveSettings joins with.
            const DoubleArray array =
                modArray::ArraySplit(text, QStringLiteral(","), modArray::vbDouble, false);
            return array.HasStorage() ? QVariant::fromValue(array) : QVariant();
        }
    }
    return ok ? value : QVariant();
}

}  // namespace

// Collects every value first and hands the list over in one call, whose result is returned.
bool clsKillAWatt::SaveSettings(const QString& section) const {
    QList<std::pair<QString, QVariant>> values;
    values.reserve(static_cast<qsizetype>(StoredValues().size()));
    for (const StoredValue& v : StoredValues()) {
        QVariant value = v.get(*this);
        if (v.kind == Kind::Array)
            value = modArray::ArrayJoin(value.value<DoubleArray>(), QStringLiteral(","));
        values.append({v.name, value});
    }
    // A value that cannot be written does not stop the others.
    return modRegistry::SaveSettings(platform::ProgramTitle(), section, values);
}

// Returns false only when the section does not exist, and then leaves failure untouched. Otherwise
// it returns true even if some values were unreadable; those keep their present value and are
// reported in failure, which may be null and is set to empty text when there were none.
bool clsKillAWatt::LoadSettings(const QString& section, QString* failure) {
    const QString app = platform::ProgramTitle();
    if (!modRegistry::SectionExists(app, section)) return false;
    QStringList unreadable;
    for (const StoredValue* v : LoadOrder()) {
        // A missing value falls back to the meter's present one, taken at this point in the order,
        // so it reads back unchanged. Arrays fall back to empty text, which is skipped below.
        const QString defaultText =
            v->kind == Kind::Array ? QString() : StoredText::FormatValue(v->get(*this));
        const QString text = modRegistry::GetSetting(app, section, v->name, defaultText);
        if (v->kind == Kind::Array && text.isEmpty()) continue;  // no array: the level stays
        const QVariant value = ReadBack(v->kind, text);
        if (!value.isValid()) {
            unreadable.append(
                QStringLiteral("The stored value \"%1\" of \"%2\" could not be read: \"%3\"")
                    .arg(v->name, section, text));
            continue;
        }
        v->set(*this, value);
    }
    if (failure) *failure = unreadable.join(QStringLiteral("\r\n"));
    return true;
}

namespace {

// A key name the store takes: the base cut to leave room for the suffix, which stays whole,
// and never between the two halves of a surrogate pair.
QString FittedSubkey(const QString& base, const QString& suffix) {
    const qsizetype room = platform::kMaxKeyNameLength - suffix.size();
    QString subkey = base.left(room);
    // A cut through a surrogate pair would leave half a character at the end, so that half is
    // dropped too.
    if (subkey.size() == room && subkey.back().isHighSurrogate()) subkey.chop(1);
    return subkey + suffix;
}

}  // namespace

// Returns one key name per meter name, in the same order. The first holder of a name keeps it and
// later ones are numbered, so the result depends on the order of the list.
QStringList KillAWattSubkeys(const QStringList& names) {
    QStringList subkeys;
    QSet<QString> taken;  // folded as the store folds key names
    for (const QString& name : names) {
        QString base = name;
        // A backslash separates key levels in the registry, so a name containing one would
        // otherwise create nested keys.
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        base.replace(QChar(u'\0'), QChar::ReplacementCharacter);  // the store refuses a NUL
        if (base.trimmed().isEmpty()) base = QStringLiteral("(no name)");
        QString subkey = FittedSubkey(base, QString());
        // Each candidate is tested against every name already given out. Thus "Lamp", "Lamp",
        // "Lamp (2)" become "Lamp", "Lamp (2)", "Lamp (2) (2)".
        for (int n = 2; taken.contains(platform::RegistryFoldName(subkey)); ++n)
            subkey = FittedSubkey(base, QStringLiteral(" (%1)").arg(n));
        taken.insert(platform::RegistryFoldName(subkey));
        subkeys.append(subkey);
    }
    return subkeys;
}
