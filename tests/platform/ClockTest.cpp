#include "platform/Clock.h"
#include "platform/OleDate.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

using namespace platform;

namespace {

// The local date-time of a moment in a zone, as the time-zone database of Qt tells it.
double ZoneDate(int64_t utcSeconds, const char* zone) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone(zone));
    const QDate d = local.date();
    const QTime t = local.time();
    return DateSerial(d.year(), d.month(), d.day()) + TimeSerial(t.hour(), t.minute(), t.second());
}

// The system zone set through TZ while it lives; the C library takes the old one up again.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) { tz_.emplace("TZ", QByteArray(zone)); }
    ~ScopedZone() {
        tz_.reset();
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;
    void Set(const char* zone) { qputenv("TZ", zone); }

private:
    std::optional<ScopedEnvironment> tz_;
};

}  // namespace

TEST(Clock, RealClockReadsWholeSecondsOfLocalTime) {
    const QDateTime before = QDateTime::currentDateTime();
    const double now = Now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(ToMilliseconds(now) % 1000, 0);
    const auto asDate = [](const QDateTime& local) {
        return DateSerial(local.date().year(), local.date().month(), local.date().day()) +
               TimeSerial(local.time().hour(), local.time().minute(), local.time().second());
    };
    EXPECT_GE(now, asDate(before));
    EXPECT_LE(now, asDate(after));
}

TEST(Clock, LocalTimeIsExactAcrossDaylightSavingChanges) {
    ScopedZone zone("Europe/Berlin");
    // 2024-03-31 01:00:00 UTC (02:00 becomes 03:00) and 2024-10-27 01:00:00 UTC (03:00
    // becomes 02:00), walked second by second from well before to well after.
    for (const int64_t change : {int64_t{1711846800}, int64_t{1729990800}}) {
        LocalTimeCache cache;
        for (int64_t t = change - 150; t <= change + 150; ++t)
            ASSERT_EQ(cache.LocalDate(t), ZoneDate(t, "Europe/Berlin")) << t;
        // A clock set back across the change reads the earlier offset again.
        EXPECT_EQ(cache.LocalDate(change - 1), ZoneDate(change - 1, "Europe/Berlin"));
        EXPECT_EQ(cache.LocalDate(change + 3600), ZoneDate(change + 3600, "Europe/Berlin"));
    }
    LocalTimeCache cache;
    EXPECT_EQ(cache.LocalDate(1711846799), DateSerial(2024, 3, 31) + TimeSerial(1, 59, 59));
    EXPECT_EQ(cache.LocalDate(1711846800), DateSerial(2024, 3, 31) + TimeSerial(3, 0, 0));
}

TEST(Clock, AChangeOfTheSystemZoneShowsWithinAMinute) {
    ScopedZone zone("Europe/Berlin");
    const int64_t t = 1718000000;  // 2024-06-10 06:13:20 UTC
    LocalTimeCache cache;
    EXPECT_EQ(cache.LocalDate(t), ZoneDate(t, "Europe/Berlin"));
    zone.Set("Asia/Tokyo");
    EXPECT_EQ(cache.LocalDate(t + 60), ZoneDate(t + 60, "Asia/Tokyo"));
    EXPECT_EQ(cache.LocalDate(t + 61), DateSerial(2024, 6, 10) + TimeSerial(15, 14, 21));
}

TEST(Clock, ScopedClockReplacesAndRestores) {
    const double day = DateSerial(2024, 3, 5);
    {
        ScopedClock clock(day, 2'147'483'000);
        EXPECT_EQ(Now(), day);
        clock.Advance(1000);
        EXPECT_EQ(Now(), day + TimeSerial(0, 0, 1));
        EXPECT_EQ(GetTickCount(), -2'147'483'296);  // the 32-bit tick wraps
        clock.SetStepPerRead(2000);
        EXPECT_EQ(Now(), day + TimeSerial(0, 0, 1));
        EXPECT_EQ(Now(), day + TimeSerial(0, 0, 3));
    }
    EXPECT_NE(Now(), day);
}
