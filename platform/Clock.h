#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The local date-time as a day count since 1899-12-30 00:00, read in whole seconds.
double Now();

// Milliseconds since the system started, as the classic 32-bit signed tick count: it wraps
// to the most negative value after about 24.8 days.
int32_t GetTickCount();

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
