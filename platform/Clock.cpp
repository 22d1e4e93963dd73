#include "Clock.h"

#include "OleDate.h"

#include <ctime>
#include <utility>

namespace platform {
namespace {

ClockSource* g_source = nullptr;

constexpr int64_t kSecondsPerDay = 86'400;
constexpr int64_t kUnixEpochDay = 25'569;  // 1970-01-01 as a day count since 1899-12-30
constexpr int64_t kZoneCheckSeconds = 60;

int64_t OffsetAt(int64_t utcSeconds) {
    const time_t t = static_cast<time_t>(utcSeconds);
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

}  // namespace

double LocalTimeCache::LocalDate(int64_t utcSeconds) {
    if (utcSeconds < validFrom_ || utcSeconds >= validUntil_) Refresh(utcSeconds);
    return FromMilliseconds((utcSeconds + offset_ + kUnixEpochDay * kSecondsPerDay) * 1000);
}

void LocalTimeCache::Refresh(int64_t utcSeconds) {
    tzset();  // takes up a changed TZ or system zone file
    offset_ = OffsetAt(utcSeconds);
    int64_t until = utcSeconds + kZoneCheckSeconds;
    if (OffsetAt(until) != offset_) {
        // The offset changes within the span: find the first second of the new one.
        int64_t same = utcSeconds;
        while (until - same > 1) {
            const int64_t middle = same + (until - same) / 2;
            (OffsetAt(middle) == offset_ ? same : until) = middle;
        }
    }
    validFrom_ = utcSeconds;
    validUntil_ = until;
}

double Now() {
    if (g_source) return g_source->Now();
    // One cache per thread, so that no reader sees another's half-written span.
    thread_local LocalTimeCache cache;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return cache.LocalDate(ts.tv_sec);
}

int32_t GetTickCount() {
    if (g_source) return g_source->GetTickCount();
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

ClockSource* SetClockSource(ClockSource* source) {
    return std::exchange(g_source, source);
}

}  // namespace platform
