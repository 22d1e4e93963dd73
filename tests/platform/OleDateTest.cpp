/*
 * Checks date arithmetic on doubles whose whole part counts days from 1899-12-30 and whose
 * fraction is the time of day. Dates are built from their parts, then taken apart, shifted or
 * compared, and the results are matched with known calendar days. Much of the weight lies on the
 * edges: dates before the epoch, month ends, unit boundaries and the last day of year 9999.
 */
#include "platform/OleDate.h"
#include "platform/ProgramError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {
// Adding the two parts holds only from the epoch on. Before it the fraction still counts forward
// from midnight: 6:00 on 1899-12-29 is -1.25, while -1 + 0.25 = -0.75 means 18:00 on 1899-12-30.
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateSerial(y, mo, d) + TimeSerial(h, mi, s);
}
}  // namespace

TEST(OleDate, EpochAndKnownDays) {
    EXPECT_EQ(DateSerial(1899, 12, 30), 0.0);
    EXPECT_EQ(DateSerial(1900, 1, 1), 2.0);
    EXPECT_EQ(DateSerial(2024, 3, 5), 45356.0);
    EXPECT_EQ(DateSerial(1899, 12, 29), -1.0);
    // Parts out of range roll over: month 13 becomes January of the next year, and day 0 the last
    // day of the month before.
    EXPECT_EQ(DateSerial(2024, 13, 1), DateSerial(2025, 1, 1));
    EXPECT_EQ(DateSerial(2024, 3, 0), DateSerial(2024, 2, 29));
    EXPECT_THROW(DateSerial(99, 12, 31), ProgramError);
}

TEST(OleDate, NegativeDatesCountDaysBackAndTimeForward) {
    // -1.25 is 1899-12-29 06:00, the classic layout of dates before the epoch.
    const DateParts p = SplitDate(-1.25);
    EXPECT_EQ(p.year, 1899);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    // One day back is -86,400,000 ms, and 6 hours forward add 21,600,000, which leaves
    // -64,800,000.
    EXPECT_EQ(ToMilliseconds(-1.25), -64'800'000);
    EXPECT_EQ(FromMilliseconds(-64'800'000), -1.25);
    EXPECT_EQ(DateOnly(-1.25), -1.0);
    EXPECT_DOUBLE_EQ(TimeOnly(-1.25), 0.25);
    EXPECT_EQ(Weekday(-1.25), 6);  // a Friday
    // The doubles differ by 1.5, but the moments are 06:00 on two days in a row, so subtracting
    // them directly would give 36 hours.
    EXPECT_EQ(DateDiff(DateInterval::Hour, -1.25, 0.25), 24);
    EXPECT_EQ(DateAdd(DateInterval::Hour, 24, -1.25), 0.25);
}

TEST(OleDate, MillisecondRoundTripIsExact) {
    for (const int64_t ms :
         {0LL, 900'000LL, 86'399'999LL, 3'918'870'123'456LL, -86'400'001LL, -1'000LL}) {
        EXPECT_EQ(ToMilliseconds(FromMilliseconds(ms)), ms) << ms;
    }
    // 900 s after midnight stays 900 s although the double is not exact.
    EXPECT_EQ(DateDiff(DateInterval::Second, 0.0, 900.0 / 86400.0), 900);
}

TEST(OleDate, WeekdayOfKnownDates) {
    EXPECT_EQ(Weekday(0.0), 7);                      // 1899-12-30, Saturday
    EXPECT_EQ(Weekday(DateSerial(2024, 3, 3)), 1);   // Sunday
    EXPECT_EQ(Weekday(DateSerial(2010, 3, 14)), 1);  // Sunday
}

// One row of the table below; expected is negative when b lies before a.
struct DiffCase {
    const char* unit;
    double a, b;
    int64_t expected;
};

TEST(OleDate, DateDiffCountsBoundaries) {
    const double sat = At(2024, 3, 2, 23, 59, 58);
    // The count is of boundaries crossed, not of time passed: one second over midnight on 31
    // January is a whole month. "ww" counts the Sundays reached, while "w" counts full spans of
    // seven days: 1 to 14 March is 13 days, so 1, although two Sundays lie between.
    const DiffCase cases[] = {
        {"s", At(2024, 1, 1, 10, 0, 0), At(2024, 1, 1, 10, 0, 4), 4},
        {"s", At(2024, 1, 1, 10, 0, 0) + 0.9 / 86400, At(2024, 1, 1, 10, 0, 1),
         1},  // a fraction crosses one
        {"s", At(2024, 1, 1, 10, 0, 1), At(2024, 1, 1, 10, 0, 0), -1},
        {"n", At(2024, 1, 1, 10, 0, 59), At(2024, 1, 1, 10, 1, 0), 1},
        {"n", At(2024, 1, 1, 10, 0, 0), At(2024, 1, 1, 10, 0, 59), 0},
        {"h", At(2024, 1, 1, 10, 59, 59), At(2024, 1, 1, 11, 0, 0), 1},
        {"d", At(2024, 1, 1, 23, 59, 59), At(2024, 1, 2, 0, 0, 1), 1},
        {"d", At(2024, 1, 2, 0, 0, 1), At(2024, 1, 1, 23, 59, 59), -1},
        {"d", -1.25, -0.75, 1},                   // 1899-12-29 06:00 to 1899-12-30 18:00
        {"ww", sat, At(2024, 3, 3, 0, 0, 0), 1},  // into Sunday
        {"ww", At(2024, 3, 3, 0, 0, 0), At(2024, 3, 4, 0, 0, 0), 0},  // Sunday to Monday
        {"ww", At(2024, 3, 3), At(2024, 3, 9, 23, 59, 59), 0},
        {"w", At(2024, 3, 1), At(2024, 3, 14), 1},
        {"m", At(2024, 1, 31, 23, 59, 59), At(2024, 2, 1), 1},
        {"m", At(2023, 12, 15), At(2024, 2, 1), 2},
        {"q", At(2024, 3, 31), At(2024, 4, 1), 1},
        {"yyyy", At(2023, 12, 31, 23, 59, 59), At(2024, 1, 1), 1},
        {"yyyy", At(2024, 1, 1), At(2024, 12, 31), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateDiff(QString::fromLatin1(c.unit), c.a, c.b), c.expected)
            << c.unit << " " << c.a << " " << c.b;
    }
}

TEST(OleDate, DateAddKeepsTimeAndClampsMonthEnds) {
    EXPECT_EQ(DateAdd("d", -1, DateSerial(2024, 3, 1)), DateSerial(2024, 2, 29));
    EXPECT_EQ(DateAdd("h", 1, At(2024, 3, 1, 23, 30)), At(2024, 3, 2, 0, 30));
    EXPECT_EQ(DateAdd("m", 1, At(2024, 1, 31, 8)), At(2024, 2, 29, 8));
    EXPECT_EQ(DateAdd("yyyy", 1, DateSerial(2024, 2, 29)), DateSerial(2025, 2, 28));
    // A quarter is three months: 31 May goes back to February, whose last day in 2024 is the 29th.
    EXPECT_EQ(DateAdd("q", -1, DateSerial(2024, 5, 31)), DateSerial(2024, 2, 29));
    EXPECT_EQ(DateAdd("s", 900, 0.0), 900.0 / 86400.0);
    EXPECT_THROW(DateAdd("x", 1, 0.0), ProgramError);
    // The year would be 11024, past the last one allowed.
    EXPECT_THROW(DateAdd("yyyy", 9000, DateSerial(2024, 1, 1)), ProgramError);
}

TEST(OleDate, NothingPassesTheLastDay) {
    const double last = At(9999, 12, 31, 23, 59, 59);
    EXPECT_NO_THROW(DateSerial(9999, 12, 31));
    EXPECT_NO_THROW(DateAdd("s", 0, last));
    // Each call sits in its own function so that one throw does not hide the next, and the index
    // names the case that failed. Rolled-over parts count too: month 13 or 32 December of 9999
    // lands in year 10000.
    const std::function<double()> beyond[] = {
        [] { return DateSerial(10000, 1, 1); },
        [] { return DateSerial(9999, 13, 1); },
        [] { return DateSerial(9999, 12, 32); },
        [&] { return DateAdd("s", 1, last); },
        [&] { return DateAdd("d", 1, DateSerial(9999, 12, 31)); },
        [&] { return DateAdd("m", 1, DateSerial(9999, 12, 1)); },
        [&] { return DateAdd("yyyy", 1, DateSerial(9999, 1, 1)); },
        [] { return DateSerial(99, 12, 31); },
    };
    for (size_t i = 0; i < std::size(beyond); ++i)
        EXPECT_THROW(beyond[i](), ProgramError) << "case " << i;
}
