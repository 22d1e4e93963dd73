#pragma once

#include <cstdint>

namespace platform {

// The local date-time as a day count since 1899-12-30 00:00, read in whole seconds.
double Now();

// Milliseconds since the system started, as the classic 32-bit signed tick count: it wraps
// to the most negative value after about 24.8 days.
int32_t GetTickCount();

// Turns seconds of the real-time clock (since 1970-01-01 00:00 UTC) into the local date-time
// of the system's time zone. Asking the C library for the local time of every reading costs
// more than the rest of a frame's decoding, so the zone's offset is kept for the span in which
// it holds: at most a minute (the system's zone is looked at again then, so a change of zone
// shows within a minute) and never past the second at which the offset changes (a
// daylight-saving change shows at its exact second). A clock set back starts a new span.
class LocalTimeCache {
public:
    double LocalDate(int64_t utcSeconds);

private:
    void Refresh(int64_t utcSeconds);

    int64_t offset_ = 0;  // seconds east of UTC
    int64_t validFrom_ = 0;
    int64_t validUntil_ = 0;  // the span [validFrom_, validUntil_) starts empty
};

// A clock in place of the system's, for tests: while one is set, Now() and GetTickCount()
// read it. SetClockSource returns the source set before; nullptr reads the system's clocks.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual double Now() = 0;
    virtual int32_t GetTickCount() = 0;
};
ClockSource* SetClockSource(ClockSource* source);

}  // namespace platform
