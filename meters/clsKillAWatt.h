#pragma once

#include "platform/OleDate.h"
#include "support/DoubleArray.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class clsXBee;

// Index of Usage, Peak and PeakTime.
enum UsagePeriod : int32_t {
    Yesterday = 0,
    Today,
    ThisWeek,
    ThisMonth,
    ThisYear,
    ToDate,
    SinceReset
};
inline constexpr int32_t kUsagePeriods = 7;

// Index of DemandRecent and UsageRecent; the last slot of every level is the current one.
enum HistoryInterval : int32_t { Minute = 0, Hour, Day, Week, Month, Year };
inline constexpr int32_t kHistoryIntervals = 6;

// The registry subkeys of "KillAWatts" for meters of these names, in the same order. A name
// is a registry key name only after "\" (and a NUL) is replaced and it is cut to the store's
// 255 characters, an empty name gets one, and names that the store folds to the same key
// (they differ in case, or not at all) are told apart by " (2)", " (3)", ..., kept whole at
// the end of a cut name, so that no meter overwrites another at exit. The load reads the real
// name back from the value "Name".
QStringList KillAWattSubkeys(const QStringList& names);

// One Kill-A-Watt channel, identified by its radio's 16-bit source address: calibration, the
// latest readings, energy and peak accounts per period, a recent history at six resolutions
// and the alarm counters. Every sample reaches the accounts through AddSample.
class clsKillAWatt {
public:
    clsKillAWatt();

    // Writes the meter's 47 values into a section of the settings store; false when any of
    // them could not be written (the others are still tried).
    bool SaveSettings(const QString& section) const;
    // Reads them back; false (and nothing changed) when the section does not exist. Each
    // value converts on its own: one that cannot be read keeps the member as it was, the
    // rest still load, and *failure (when given) receives one line per such value, joined by
    // CR LF (empty when every value was read), for the caller to report.
    bool LoadSettings(const QString& section, QString* failure = nullptr);

    bool AlarmActive() const { return alarmActive_; }
    void SetAlarmActive(bool value);
    int32_t AlarmDuration() const { return alarmDuration_; }
    void SetAlarmDuration(int32_t seconds);
    int32_t AlarmInterval() const { return alarmInterval_; }
    void SetAlarmInterval(int32_t seconds);
    double AlarmLowerLimit() const { return alarmLowerLimit_; }
    void SetAlarmLowerLimit(double watts) { alarmLowerLimit_ = watts; }
    void ResetAlarmNotify() { notifyCounter_ = 0; }
    double AlarmUpperLimit() const { return alarmUpperLimit_; }
    void SetAlarmUpperLimit(double watts) { alarmUpperLimit_ = watts; }
    bool AlarmTripped() const { return alarmActive_ && durationCounter_ > alarmDuration_; }
    bool AlarmNotifyDue() const { return alarmActive_ && notifyCounter_ > alarmInterval_; }

    double Amps() const { return amps_; }
    double Volts() const { return volts_; }
    double Watts() const { return watts_; }
    // Copies of the last packet's per-sample volts and amps (1..n); false before a packet.
    bool GetLastPacketSamples(DoubleArray& volts, DoubleArray& amps) const;

    int16_t CurrentOffset() const { return currentOffset_; }
    void SetCurrentOffset(int16_t counts);
    double CurrentScaler() const { return currentScaler_; }
    void SetCurrentScaler(double ampsPerCount);
    double VoltageScaler() const { return voltageScaler_; }
    void SetVoltageScaler(double voltsPerCount);
    int16_t DefaultCurrentOffset() const { return 498; }
    double DefaultCurrentScaler() const { return 1.0 / 15.5; }
    double DefaultVoltageScaler() const { return nominalVoltage_ / 200.0; }

    // A sample less than 5 seconds old, now or at a time read once for several meters.
    bool IsReceiving() const;
    bool IsReceiving(double now) const;
    int32_t ChannelType() const { return channelType_; }
    void SetChannelType(int32_t type) { channelType_ = type; }
    // The power (Watts for 0 seconds, else AverageDemand) over the SinceReset peak.
    double LoadFactor(int32_t seconds) const;

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    double NominalFrequency() const { return nominalFrequency_; }
    void SetNominalFrequency(double hertz) { nominalFrequency_ = hertz; }
    double NominalVoltage() const { return nominalVoltage_; }
    void SetNominalVoltage(double volts) { nominalVoltage_ = volts; }
    int16_t XBeeAddress() const { return xbeeAddress_; }
    void SetXBeeAddress(int16_t address) { xbeeAddress_ = address; }

    double PeakTime(int32_t period) const;
    void SetPeakTime(int32_t period, double when);
    double Peak(int32_t period) const;
    void SetPeak(int32_t period, double watts);
    double Usage(int32_t period) const;
    void SetUsage(int32_t period, double wh);

    void GenerateDemoSample(double when, int32_t tick);
    void AddSample(double volts, double amps, double watts, double when, int32_t tick);
    // Converts the parser's last I/O-sample frame into volts, amps and watts and accounts for it.
    void ProcessPacket(const clsXBee& xbee);

    // A copy of one history level; an array without storage for an interval outside 0..5.
    DoubleArray DemandRecent(int32_t interval) const;
    void SetDemandRecent(int32_t interval, const DoubleArray& values);
    DoubleArray UsageRecent(int32_t interval) const;
    void SetUsageRecent(int32_t interval, const DoubleArray& values);

    void ResetData();
    void ResetPeakSinceReset() { peak_[SinceReset] = 0; }
    void ResetUsageSinceReset() { usage_[SinceReset] = 0; }

    // Mean power over the last Seconds (at least 1) from the finest level that covers them.
    double AverageDemand(int32_t seconds) const;

    double Timestamp() const { return timestamp_; }
    // Rolls the periods over from the stored time to the new one, then stores it.
    void SetTimestamp(double when);

private:
    using Level = DoubleArray;
    // Both take the boundary counts from the stored Timestamp (the previous sample) to the new
    // time: the history levels are shifted and filled, the periods rolled over.
    void UpdateRecentHistory(double watts, double wh, const platform::BoundaryCounts& counts);
    void RollOver(const platform::BoundaryCounts& counts);
    void ShiftDemand(int32_t interval, int32_t count, double fill);
    // ArrayAverage of a demand level, without summing again what has not changed.
    double DemandAverage(int32_t interval);
    static void CopyIntoLevel(Level& level, const DoubleArray& values);
    static size_t PeriodIndex(int32_t period);

    QString name_;
    int16_t xbeeAddress_ = 0;
    double nominalVoltage_ = 0;
    double nominalFrequency_ = 0;
    int32_t channelType_ = 0;
    double currentScaler_ = 0;
    int16_t currentOffset_ = 0;
    double voltageScaler_ = 0;
    int16_t voltageMidpoint_ = 0;
    double volts_ = 0;
    double amps_ = 0;
    double watts_ = 0;
    std::array<Level, kHistoryIntervals> demandRecent_;
    std::array<Level, kHistoryIntervals> usageRecent_;
    // The sum and count of a demand level's slots before its current one, while valid.
    struct SlotsBeforeCurrent {
        double sum = 0;
        int32_t count = 0;
        bool valid = false;
    };
    std::array<SlotsBeforeCurrent, kHistoryIntervals> demandBeforeCurrent_{};
    std::array<double, kUsagePeriods> usage_{};
    std::array<double, kUsagePeriods> peak_{};
    std::array<double, kUsagePeriods> peakTime_{};
    DoubleArray packetVolts_;
    DoubleArray packetAmps_;
    DoubleArray packetWatts_;
    bool alarmActive_ = false;
    double alarmUpperLimit_ = 0;
    double alarmLowerLimit_ = 0;
    int32_t alarmDuration_ = 0;
    int32_t alarmInterval_ = 0;
    double timestamp_ = 0;
    // The tick of the last sample. A tick of 0 is a real tick, so "no sample yet this run" is
    // kept apart from it.
    int32_t lastTick_ = 0;
    bool hasLastTick_ = false;
    int32_t notifyCounter_ = 0;
    int32_t durationCounter_ = 0;
    double demoBaseWatts_ = 0;
};
