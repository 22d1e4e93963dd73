#include "Scheduler.h"

#include "app/ProgramSettings.h"
#include "platform/Clock.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "publish/CSVLog.h"
#include "publish/OnlineServices.h"
#include "publish/PublishHost.h"

#include <functional>

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerHour = 3'600'000;
constexpr int64_t kMsPerDay = 86'400'000;

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Where the boundaries of a unit start (the hour or the midnight of Time), the length of one
// unit and the whole units from there to Time, all in milliseconds.
struct Sequence {
    int64_t base;
    int64_t unit;
    int64_t elapsed;
};

Sequence SequenceOf(const QString& unit, double time, const char* source) {
    const int64_t ms = platform::ToMilliseconds(time);
    int64_t span = 0;
    Sequence sequence{};
    if (unit == u"s") {
        span = kMsPerHour;
        sequence.unit = kMsPerSecond;
    } else if (unit == u"h") {
        span = kMsPerDay;
        sequence.unit = kMsPerHour;
    } else {
        throw ProgramError::InvalidProcedureCall(QString::fromLatin1(source));
    }
    sequence.base = FloorDiv(ms, span) * span;
    sequence.elapsed = (ms - sequence.base) / sequence.unit;
    return sequence;
}

int64_t UnitMilliseconds(const QString& unit) {
    return unit == u"h" ? kMsPerHour : kMsPerSecond;
}

// The time an output that fell due is stamped with: its scheduled boundary, unless the tick
// came a whole interval or more after it; then the boundary the tick's values belong to.
double Stamp(const QString& unit, int32_t interval, double next, double when) {
    const int64_t late = platform::ToMilliseconds(when) - platform::ToMilliseconds(next);
    if (interval > 0 && late >= interval * UnitMilliseconds(unit))
        return LastLogTime(unit, interval, when);
    return next;
}

// Whether Next lies more than one interval after When: no boundary after When can, so it was
// set before the clock was put back (a time sync, a change by hand, the end of daylight-saving
// time). Waited for, it would keep the output silent for as long as the clock went back.
bool AheadOfTheClock(const QString& unit, int32_t interval, double next, double when) {
    const int64_t ahead = platform::ToMilliseconds(next) - platform::ToMilliseconds(when);
    return ahead > interval * UnitMilliseconds(unit);
}

}  // namespace

double NextLogTime(const QString& unit, int32_t interval, double from) {
    const Sequence s = SequenceOf(unit, from, "NextLogTime");
    if (interval == 0) return from;
    const int64_t count = (s.elapsed / interval + 1) * interval;
    return platform::FromMilliseconds(s.base + count * s.unit);
}

double LastLogTime(const QString& unit, int32_t interval, double when) {
    const Sequence s = SequenceOf(unit, when, "LastLogTime");
    if (interval == 0) return when;
    const int64_t count = (s.elapsed / interval) * interval;
    return platform::FromMilliseconds(s.base + count * s.unit);
}

Scheduler::Scheduler(PublishHost& host, CSVLog& csv, OnlineServices& services)
    : host_(host), csv_(csv), services_(services) {}

void Scheduler::ScheduleFirstTimes() {
    const QString s = QStringLiteral("s");
    NextCSVTime = NextLogTime(s, Settings.CSVInterval, platform::Now());
    NextPachubeTime = NextLogTime(s, Settings.PachubeInterval, platform::Now());
    NextGoogleTime = NextLogTime(s, Settings.GoogleInterval, platform::Now());
    NextPowerMeterTime = NextLogTime(s, Settings.PowerMeterInterval, platform::Now());
    NextTwitterTime = NextLogTime(QStringLiteral("h"), Settings.TwitterInterval, platform::Now());
}

void Scheduler::RunScheduledLogging(double when) {
    // Each output completes, its wait for a reply included, before the next is looked at:
    // a switch turned off meanwhile counts.
    const auto runIfDue = [when](bool enabled, const QString& unit, int32_t interval, double& next,
                                 const std::function<void(double)>& output) {
        if (!enabled) return;
        if (AheadOfTheClock(unit, interval, next, when)) next = NextLogTime(unit, interval, when);
        if (when < next) return;
        output(Stamp(unit, interval, next, when));
        next = NextLogTime(unit, interval, when);
    };
    const QString s = QStringLiteral("s");
    runIfDue(Settings.LogToCSV, s, Settings.CSVInterval, NextCSVTime,
             [this](double stamp) { csv_.WriteCSVLog(stamp, true, true); });
    runIfDue(Settings.LogToPachube, s, Settings.PachubeInterval, NextPachubeTime,
             [this](double stamp) { services_.PostToPachube(stamp, true, true); });
    runIfDue(Settings.LogToGoogle, s, Settings.GoogleInterval, NextGoogleTime,
             [this](double stamp) { services_.PostToGoogleDocs(stamp, true, true); });
    runIfDue(Settings.LogToPowerMeter, s, Settings.PowerMeterInterval, NextPowerMeterTime,
             [this](double stamp) { services_.PostToPowerMeter(stamp, true, true); });
    runIfDue(Settings.LogToTwitter, QStringLiteral("h"), Settings.TwitterInterval, NextTwitterTime,
             [this](double stamp) {
                 services_.PostToTwitter(stamp, host_.GetSelectedKillAWatt(true),
                                         Settings.TwitterMessage, true);
             });
}
