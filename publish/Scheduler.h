#pragma once

#include <QString>

#include <cstdint>

class CSVLog;
class OnlineServices;
class PublishHost;

// The first interval boundary strictly after From. Unit "s" counts Interval seconds from the
// start of From's hour, "h" Interval hours from From's midnight; an interval that does not
// divide the hour or the day starts again there. Interval 0 gives From itself. The arithmetic
// is plain local date arithmetic in whole milliseconds (no daylight-saving adjustment).
double NextLogTime(const QString& unit, int32_t interval, double from);

// The latest boundary of the same sequence not after When (When itself on a boundary).
double LastLogTime(const QString& unit, int32_t interval, double when);

// Decides once per tick which timed outputs are due and runs them in their order: the CSV
// line, Pachube, the spreadsheet, PowerMeter, Twitter. An output is due when its switch is on
// and the tick's time has reached its next time. It runs stamped with that next time, or, when
// the tick comes one interval or more late, with the latest boundary before the tick (once:
// missed boundaries are not made up); then its next time becomes the first boundary after the
// tick's time, whatever the output answered and however long it took. A next time more than
// one interval after the tick's time (the clock was put back) becomes the first boundary after
// the tick's time as well, before the output is looked at.
class Scheduler {
public:
    Scheduler(PublishHost& host, CSVLog& csv, OnlineServices& services);

    // The first boundary after now for every output, whatever its switch.
    void ScheduleFirstTimes();
    void RunScheduledLogging(double when);

    double NextCSVTime = 0;
    double NextPachubeTime = 0;
    double NextGoogleTime = 0;
    double NextPowerMeterTime = 0;
    double NextTwitterTime = 0;

private:
    PublishHost& host_;
    CSVLog& csv_;
    OnlineServices& services_;
};
