#include "Clock.h"

#include "OleDate.h"

#include <QDateTime>

#include <ctime>

namespace platform {
namespace {
ScopedClock* g_override = nullptr;
}

double Now() {
    if (g_override) {
        const double value = g_override->now_;
        if (g_override->step_ != 0) g_override->Advance(g_override->step_);
        return value;
    }
    const QDateTime local = QDateTime::currentDateTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return DateSerial(date.year(), date.month(), date.day()) +
           TimeSerial(time.hour(), time.minute(), time.second());
}

int32_t GetTickCount() {
    if (g_override) return g_override->tick_;
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

ScopedClock::ScopedClock(double now, int32_t tick) : now_(now), tick_(tick), previous_(g_override) {
    g_override = this;
}

ScopedClock::~ScopedClock() {
    g_override = previous_;
}

void ScopedClock::Set(double now, int32_t tick) {
    now_ = now;
    tick_ = tick;
}

void ScopedClock::Advance(int64_t milliseconds) {
    now_ = FromMilliseconds(ToMilliseconds(now_) + milliseconds);
    tick_ =
        static_cast<int32_t>(static_cast<uint32_t>(tick_) + static_cast<uint32_t>(milliseconds));
}

void ScopedClock::SetStepPerRead(int64_t milliseconds) {
    step_ = milliseconds;
}

}  // namespace platform
