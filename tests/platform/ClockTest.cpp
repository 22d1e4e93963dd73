#include "platform/Clock.h"
#include "platform/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

TEST(Clock, RealClockReadsWholeSecondsOfToday) {
    const double now = Now();
    EXPECT_EQ(ToMilliseconds(now) % 1000, 0);
    EXPECT_GT(now, DateSerial(2020, 1, 1));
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
