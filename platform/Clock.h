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

// Replaces the clock while it lives, for tests. The replacement starts fixed; Advance moves
// the date-time and the tick count together, and a step set with SetStepPerRead advances both
// after every read of Now(), so a loop that reads the clock sees time passing.
class ScopedClock {
public:
    ScopedClock(double now, int32_t tick);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    void Set(double now, int32_t tick);
    void Advance(int64_t milliseconds);
    void SetStepPerRead(int64_t milliseconds);

    double now() const { return now_; }
    int32_t tick() const { return tick_; }

private:
    friend double Now();
    friend int32_t GetTickCount();
    double now_;
    int32_t tick_;
    int64_t step_ = 0;
    ScopedClock* previous_;
};

}  // namespace platform
