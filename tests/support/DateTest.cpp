/*
 * Checks range tests, date steps, weekday searches, month lengths and the present day on dates
 * held as doubles, whose whole part counts days and whose fraction is the time of day. Expected
 * values come from DateSerial and TimeSerial, and the clock is set where the result depends on the
 * present time.
 */
#include "platform/OleDate.h"
#include "support/modDate.h"
#include "tests/fixtures/ScopedClock.h"

#include <gtest/gtest.h>

using namespace modDate;
using platform::DateSerial;
using platform::TimeSerial;

// The last argument decides whether both ends belong to the range.
TEST(IsDateBetween, Ends) {
    EXPECT_TRUE(IsDateBetween(0.25, 0.25, 0.5, true));
    EXPECT_TRUE(IsDateBetween(0.5, 0.25, 0.5, true));
    EXPECT_FALSE(IsDateBetween(0.25, 0.25, 0.5, false));
    EXPECT_FALSE(IsDateBetween(0.5, 0.25, 0.5, false));
}

TEST(DateAddEx, WorkingDays) {
    // A time of day is added to Friday to show that a step over the weekend leaves it unchanged.
    const double ten = TimeSerial(10, 0, 0);
    const double friday = DateSerial(2024, 3, 8) + ten;
    const struct {
        double from;
        int32_t n;
        double to;
    } cases[] = {
        {friday, 1, DateSerial(2024, 3, 11) + ten},             // Friday -> Monday
        {DateSerial(2024, 3, 9), 1, DateSerial(2024, 3, 11)},   // Saturday -> Monday
        {DateSerial(2024, 3, 11), -1, DateSerial(2024, 3, 8)},  // Monday -> Friday
        {DateSerial(2024, 3, 10), -1, DateSerial(2024, 3, 8)},  // Sunday -> Friday
        {DateSerial(2024, 3, 12), 1, DateSerial(2024, 3, 13)},  // Tuesday -> Wednesday
        {friday, 0, friday},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateAddEx("w", c.n, c.from), c.to) << c.from << " " << c.n;
    EXPECT_EQ(DateAddEx("d", -1, DateSerial(2024, 3, 1)), DateSerial(2024, 2, 29));
    // An hour after 23:30 carries into the next day, since the time is a fraction of a day.
    EXPECT_EQ(DateAddEx("h", 1, DateSerial(2024, 3, 1) + TimeSerial(23, 30, 0)),
              DateSerial(2024, 3, 2) + TimeSerial(0, 30, 0));
}

TEST(NthWeekdayOfMonth, KnownDates) {
    // The arguments are year, month, N and weekday, with 1 for Sunday and 7 for Saturday. March
    // 2010 has its first Sunday on the 7th, so N = 2 gives the 14th.
    EXPECT_EQ(NthWeekdayOfMonth(2010, 3, 2, 1), DateSerial(2010, 3, 14));
    EXPECT_EQ(NthWeekdayOfMonth(2010, 11, 1, 1), DateSerial(2010, 11, 7));
    EXPECT_EQ(NthWeekdayOfMonth(2010, 10, 5, 1), DateSerial(2010, 10, 31));
    // February 2009 has only four Saturdays, the last on the 28th; asking for a fifth gives that
    // last one.
    EXPECT_EQ(NthWeekdayOfMonth(2009, 2, 5, 7), DateSerial(2009, 2, 28));
    EXPECT_EQ(NthWeekdayOfMonth(2010, 3, 0, 1), DateSerial(2010, 2, 28));  // N below 1 counts back
}

TEST(Calendar, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(0));
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    // The month comes first here. Year 0 passes IsLeapYear, yet its February has 28 days; a month
    // outside 1 to 12 has 0 days.
    EXPECT_EQ(DaysInMonth(2, 0), 28);
    EXPECT_EQ(DaysInMonth(13, 2010), 0);
    EXPECT_EQ(DaysInMonth(0, 2010), 0);
    EXPECT_EQ(DaysInMonth(9, 2010), 30);
}

TEST(TodayYesterday, FromTheClock) {
    // An afternoon on New Year's Day shows that the time is dropped and that yesterday crosses
    // into the old year.
    ScopedClock clock(DateSerial(2024, 1, 1) + TimeSerial(15, 20, 0), 0);
    EXPECT_EQ(GetToday(), DateSerial(2024, 1, 1));
    EXPECT_EQ(GetYesterday(), DateSerial(2023, 12, 31));
}
