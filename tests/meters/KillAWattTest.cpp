/*
 * Checks the power meter class by feeding it samples and comparing its readings, usage totals,
 * peaks, history arrays and alarm state with hand-computed values. Samples come in either as radio
 * frames, parsed by clsXBee and handed to ProcessPacket, or directly through AddSample with a
 * chosen date and tick count. The two time sources do different jobs: the tick difference gives a
 * sample's energy, while the date decides how far the history shifts and when a period rolls over.
 * The tests therefore move the two together or apart on purpose. Where the meter reads the time or
 * random numbers itself, a scoped override pins them.
 */
#include "FrameBuilder.h"
#include "meters/clsKillAWatt.h"
#include "meters/clsXBee.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "support/modArray.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::DateSerial;
using platform::TimeSerial;

namespace {
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateSerial(y, mo, d) + TimeSerial(h, mi, s);
}

// An array without elements passes as well, so the slot counts need checks of their own.
bool AllNoValue(const DoubleArray& a) {
    for (double v : a.Elements())
        if (v != NoValue) return false;
    return true;
}

// The power is handed over ready-made with a current of 0, so the expected watts never depend on
// volts times amps. The date and the tick are separate arguments because many tests make them
// disagree.
void Feed(clsKillAWatt& m, double when, int32_t tick, double watts) {
    m.AddSample(120, 0, watts, when, tick);
}
}  // namespace

TEST(KillAWatt, NewInstanceDefaults) {
    ScopedClock clock(At(2024, 3, 5, 10), 1000);
    const clsKillAWatt m;
    EXPECT_EQ(m.Name(), "New Appliance");
    EXPECT_EQ(m.XBeeAddress(), 0);
    EXPECT_EQ(m.NominalVoltage(), 120);
    EXPECT_EQ(m.NominalFrequency(), 60);
    EXPECT_EQ(m.ChannelType(), 0);
    EXPECT_EQ(m.CurrentOffset(), 498);
    EXPECT_DOUBLE_EQ(m.CurrentScaler(), 1 / 15.5);
    EXPECT_DOUBLE_EQ(m.VoltageScaler(), 0.6);
    EXPECT_FALSE(m.AlarmActive());
    EXPECT_EQ(m.AlarmUpperLimit(), 500);
    EXPECT_EQ(m.AlarmLowerLimit(), 0);
    EXPECT_EQ(m.AlarmDuration(), 60);
    EXPECT_EQ(m.AlarmInterval(), 600);
    for (int32_t i = 0; i < kHistoryIntervals; ++i) {
        EXPECT_TRUE(AllNoValue(m.DemandRecent(i)));
        EXPECT_TRUE(AllNoValue(m.UsageRecent(i)));
    }
    EXPECT_EQ(m.DemandRecent(Minute).Count(), 60);
    EXPECT_EQ(m.DemandRecent(Month).Count(), 31);
    EXPECT_EQ(m.UsageRecent(Year).Count(), 12);
    for (int32_t p = 0; p < kUsagePeriods; ++p) {
        EXPECT_EQ(m.Usage(p), 0);
        EXPECT_EQ(m.Peak(p), 0);
        EXPECT_EQ(m.PeakTime(p), 0);
    }
    EXPECT_EQ(m.Watts(), 0);
    EXPECT_FALSE(m.IsReceiving());
    DoubleArray v, a;
    EXPECT_FALSE(m.GetLastPacketSamples(v, a));
    // An unknown history interval gives an array without storage, while an unknown usage period on
    // the next line throws.
    EXPECT_FALSE(m.DemandRecent(6).HasStorage());
    EXPECT_THROW(m.Usage(7), ProgramError);
}

TEST(KillAWatt, CalibrationClamps) {
    clsKillAWatt m;
    m.SetCurrentOffset(2000);
    EXPECT_EQ(m.CurrentOffset(), 1023);
    m.SetCurrentOffset(-5);
    EXPECT_EQ(m.CurrentOffset(), 0);
    m.SetCurrentScaler(1);
    EXPECT_NEAR(m.CurrentScaler(), 0.0806451612903226, 1e-15);
    m.SetCurrentScaler(0);
    EXPECT_NEAR(m.CurrentScaler(), 0.0483870967741935, 1e-15);
    m.SetVoltageScaler(1.2);
    EXPECT_DOUBLE_EQ(m.VoltageScaler(), 0.75);
    m.SetNominalVoltage(240);
    EXPECT_DOUBLE_EQ(m.VoltageScaler(), 0.75);  // a new nominal voltage does not rescale
    // The 1.2 that was cut to 0.75 before now passes, since the limit follows the nominal voltage:
    // 0.6 * 1.25 = 0.75 at 120 V, and twice that, 1.5, at 240 V.
    m.SetVoltageScaler(1.2);
    EXPECT_DOUBLE_EQ(m.VoltageScaler(), 1.2);
    m.SetVoltageScaler(2);
    EXPECT_DOUBLE_EQ(m.VoltageScaler(), 1.5);
}

// Voltage counts are taken about 512, the middle of 412 and 612, so they become +60 and -60 V, and
// Volts is 60 / sqrt(2). Current counts are taken about the offset 498: (529 - 498) / 15.5 = 2 A
// and (467 - 498) / 15.5 = -2 A. Watts sums samples 2 and 3 but divides by all four: (120 + 120) /
// 4 = 60.
TEST(KillAWatt, ProcessPacketWorkedExample) {
    ScopedClock clock(At(2024, 3, 5, 10), 5000);
    clsXBee x;
    ASSERT_TRUE(x.ParseBytes(IOSampleFrame(1, {612, 412, 612, 412}, {529, 467, 529, 467})));
    ASSERT_TRUE(x.FrameComplete());
    clsKillAWatt m;
    m.ProcessPacket(x);
    EXPECT_NEAR(m.Volts(), 42.4264068711929, 1e-12);
    EXPECT_NEAR(m.Amps(), 0, 1e-12);
    EXPECT_NEAR(m.Watts(), 60, 1e-12);
    EXPECT_EQ(m.Timestamp(), clock.now());
    DoubleArray volts, amps;
    ASSERT_TRUE(m.GetLastPacketSamples(volts, amps));
    // The sample arrays count from 1, so volts(2) is the raw 412 and amps(1) the raw 529.
    EXPECT_EQ(volts.LBound(), 1);
    EXPECT_EQ(volts.UBound(), 4);
    EXPECT_NEAR(volts(2), -60, 1e-12);
    EXPECT_NEAR(amps(1), 2, 1e-12);
}

TEST(KillAWatt, ProcessPacketShortPackets) {
    ScopedClock clock(At(2024, 3, 5, 10), 5000);
    // The first and last samples are left out of the sums but still count in the divisor. With
    // three samples only the second is summed: -2 A / 3 for the current and (-60 * -2) / 3 = 40 W.
    // In the last case the current is reversed, so the power would be -240 / 4 = -60 W and is held
    // at 0. Volts depends on the spread of the counts, hence the unchanged 42.43 with two samples
    // and 0 with one.
    const struct {
        std::vector<int> a0, a4;
        double volts, amps, watts;
    } cases[] = {
        {{612, 412, 612},
         {529, 467, 529},
         42.4264068711929,
         -2.0 / 3,
         40},                                              // sample 2 alone summed
        {{612, 412}, {529, 467}, 42.4264068711929, 0, 0},  // nothing between first and last
        {{612}, {529}, 0, 0, 0},
        {{612, 412, 612, 412},
         {467, 529, 467, 529},
         42.4264068711929,
         0,
         0},  // negative power reads 0
    };
    for (const auto& c : cases) {
        clsXBee x;
        ASSERT_TRUE(x.ParseBytes(IOSampleFrame(1, c.a0, c.a4)));
        clsKillAWatt m;
        m.ProcessPacket(x);
        EXPECT_NEAR(m.Volts(), c.volts, 1e-12) << c.a0.size();
        EXPECT_NEAR(m.Amps(), c.amps, 1e-12) << c.a0.size();
        EXPECT_NEAR(m.Watts(), c.watts, 1e-12) << c.a0.size();
    }
}

TEST(KillAWatt, FrameWithoutVoltageOrCurrentAccountsNothing) {
    ScopedClock clock(At(2024, 3, 5, 10), 5000);
    for (const int mask : {0x0200, 0x2000}) {  // A0 alone, A4 alone
        clsXBee x;
        ASSERT_TRUE(x.ParseBytes(IOSampleFrame(1, {612, 412, 612}, {529, 467, 529}, 0x28, mask)));
        // The frame is complete and well formed, so the zeros below come from ProcessPacket
        // turning it down. A recorded sample would have left the pinned clock's time in Timestamp.
        ASSERT_TRUE(x.FrameComplete());
        clsKillAWatt m;
        m.ProcessPacket(x);
        EXPECT_EQ(m.Watts(), 0) << mask;
        EXPECT_EQ(m.Timestamp(), 0) << mask;
        DoubleArray v, a;
        EXPECT_FALSE(m.GetLastPacketSamples(v, a));
    }
}

// A first sample has no interval behind it: it sets the peaks and the starting point for the next
// one, but adds no energy and writes no history.
TEST(KillAWatt, FirstAndSecondSample) {
    clsKillAWatt m;
    const double ten = At(2024, 3, 5, 10);
    Feed(m, ten, 1000, 100);
    for (int32_t p = Today; p <= SinceReset; ++p) {
        EXPECT_EQ(m.Usage(p), 0);
        EXPECT_EQ(m.Peak(p), 100);
        EXPECT_EQ(m.PeakTime(p), ten);
    }
    // On a new meter Yesterday reads 0; it becomes NoValue only when a rollover finds no directly
    // preceding day.
    EXPECT_EQ(m.Peak(Yesterday), 0);
    for (int32_t i = 0; i < kHistoryIntervals; ++i) EXPECT_TRUE(AllNoValue(m.DemandRecent(i)));
    EXPECT_EQ(m.Timestamp(), ten);

    Feed(m, ten + TimeSerial(0, 0, 2), 3000, 100);
    // The interval is charged at the power of the sample that ends it: 2000 ms of 3600000 ms per
    // hour at 100 W is about 0.056 Wh.
    const double wh = 2000.0 / 3600000.0 * 100;
    for (int32_t p = Today; p <= SinceReset; ++p) EXPECT_DOUBLE_EQ(m.Usage(p), wh);
    const DoubleArray minute = m.DemandRecent(Minute);
    EXPECT_EQ(minute(58), 100);
    EXPECT_EQ(minute(59), 100);
    // The two elapsed seconds fill slots 58 and 59. The slot before them stays unknown because the
    // first sample wrote none.
    EXPECT_EQ(minute(57), NoValue);
    EXPECT_EQ(m.DemandRecent(Hour)(59), 100);
    // The energy of a new meter's first interval lands in every current usage slot.
    for (int32_t i = Hour; i <= Year; ++i)
        EXPECT_DOUBLE_EQ(m.UsageRecent(i)(m.UsageRecent(i).UBound()), wh) << i;
    // The energy is split over two slots here, so the sum must match it; ArraySum has to pass over
    // the NoValue slots for that.
    EXPECT_DOUBLE_EQ(modArray::ArraySum(m.UsageRecent(Minute)), wh);
}

TEST(KillAWatt, MinuteUsageCountsEachSampleOnce) {
    clsKillAWatt m;
    const double t0 = At(2024, 3, 5, 10);
    int32_t tick = 0;
    double total = 0;
    Feed(m, t0, tick, 100);
    // Gaps of 0 to 4 seconds; every sample's energy is counted once in the minute's slots.
    const int gaps[] = {1, 2, 0, 3, 4, 1, 0, 2};
    double when = t0;
    for (const int gap : gaps) {
        // A gap of 0 stands for 300 ms within the same wall-clock second: the tick moves on but
        // the date does not, so the energy must join a slot that is already filled. The gaps add
        // up to 13 s, well within the 60 slots, so nothing is shifted out before the sum is taken.
        const int32_t deltaMs = gap == 0 ? 300 : gap * 1000;
        tick += deltaMs;
        when = gap == 0 ? when : platform::DateAdd(platform::DateInterval::Second, gap, when);
        Feed(m, when, tick, 360);
        total += deltaMs / 3600000.0 * 360;
    }
    EXPECT_NEAR(modArray::ArraySum(m.UsageRecent(Minute)), total, 1e-12);
    EXPECT_NEAR(m.Usage(Today), total, 1e-12);
}

TEST(KillAWatt, TickCountWrapAndZero) {
    clsKillAWatt m;
    const double t0 = At(2024, 3, 5, 10);
    Feed(m, t0, 2147483000, 3600);
    // 2147483000 + 1000 exceeds the signed 32-bit range and wraps to -2147483296. One second at
    // 3600 W is exactly 1 Wh, which makes a wrong difference easy to see.
    Feed(m, t0 + TimeSerial(0, 0, 1), -2147483296, 3600);  // 1000 ms later across the sign change
    EXPECT_NEAR(m.Usage(Today), 1.0, 1e-12);

    clsKillAWatt z;
    // Zero must count as a valid previous tick; read as "no sample yet", it would cost the next
    // second's energy.
    Feed(z, t0, 0, 3600);  // a real tick of 0
    Feed(z, t0 + TimeSerial(0, 0, 1), 1000, 3600);
    EXPECT_NEAR(z.Usage(Today), 1.0, 1e-12);
    Feed(z, t0 + TimeSerial(0, 0, 2), 500, 3600);  // a tick that went back adds nothing
    EXPECT_NEAR(z.Usage(Today), 1.0, 1e-12);
}

// The four period flags say which totals must read 0 after the sample at `after`.
// yesterdayTakesToday holds only when `after` falls on the next calendar day; after a longer gap
// or a clock set back, Yesterday is unknown. Weeks start on Sunday: the step into 3 March 2024
// clears the week, the one into Monday does not.
struct RolloverCase {
    const char* what;
    double before, after;
    bool today, week, month, year;
    bool yesterdayTakesToday;
};

TEST(KillAWatt, PeriodRollover) {
    const RolloverCase cases[] = {
        {"same day", At(2024, 3, 5, 10), At(2024, 3, 5, 11), false, false, false, false, false},
        {"midnight", At(2024, 3, 5, 23, 59, 59), At(2024, 3, 6, 0, 0, 1), true, false, false, false,
         true},
        {"Sunday", At(2024, 3, 2, 23, 59, 58), At(2024, 3, 3, 0, 0, 0), true, true, false, false,
         true},
        {"Sunday to Monday", At(2024, 3, 3, 23, 0, 0), At(2024, 3, 4, 1, 0, 0), true, false, false,
         false, true},
        {"month", At(2024, 2, 29, 23, 59, 59), At(2024, 3, 1), true, false, true, false, true},
        {"year", At(2023, 12, 31, 23, 59, 59), At(2024, 1, 1), true, false, true, true, true},
        {"three days", At(2024, 3, 5, 10), At(2024, 3, 8, 10), true, false, false, false, false},
        {"clock set back", At(2024, 3, 6, 0, 30), At(2024, 3, 5, 23, 30), true, false, false, false,
         false},
        {"clock set back over Sunday midnight", At(2024, 3, 3, 0, 30), At(2024, 3, 2, 23, 30), true,
         true, false, false, false},
    };
    for (const auto& c : cases) {
        clsKillAWatt m;
        Feed(m, c.before - TimeSerial(0, 0, 1), 1000, 50);
        Feed(m, c.before, 2000, 100);  // Today: peak 100 at c.before, energy from 1 s at 100 W
        const double usageBefore = m.Usage(Today);
        // Only 1000 ms pass by the tick, whatever the dates say, so even the three-day case adds
        // just 1 s at 200 W: 0.028 + 0.056 = 0.083 Wh.
        const double expectedWh = usageBefore + 1000 / 3600000.0 * 200;
        Feed(m, c.after, 3000, 200);  // counts for the old periods, then rolls them over
        EXPECT_EQ(m.Usage(Today) == 0, c.today) << c.what;
        EXPECT_EQ(m.Usage(ThisWeek) == 0, c.week) << c.what;
        EXPECT_EQ(m.Usage(ThisMonth) == 0, c.month) << c.what;
        EXPECT_EQ(m.Usage(ThisYear) == 0, c.year) << c.what;
        EXPECT_NEAR(m.Usage(SinceReset), expectedWh, 1e-12) << c.what;
        if (c.today) {
            EXPECT_EQ(m.Peak(Today), 0) << c.what;
            if (c.yesterdayTakesToday) {
                // The sample that reveals the new day is added before the totals move, so
                // Yesterday includes its energy and its 200 W peak, timed at `after` even though
                // that lies in the new day.
                EXPECT_NEAR(m.Usage(Yesterday), expectedWh, 1e-12) << c.what;
                EXPECT_EQ(m.Peak(Yesterday), 200) << c.what;
                EXPECT_EQ(m.PeakTime(Yesterday), c.after) << c.what;
            } else {
                EXPECT_EQ(m.Usage(Yesterday), NoValue) << c.what;
                EXPECT_EQ(m.Peak(Yesterday), NoValue) << c.what;
                EXPECT_EQ(m.PeakTime(Yesterday), 0) << c.what;
            }
            Feed(m, c.after + TimeSerial(0, 0, 1), 4000, 10);
            EXPECT_EQ(m.Peak(Today), 10) << c.what;  // the next sample sets the new day's peak
        }
    }
}

TEST(KillAWatt, APeakIsTimedByItsFirstSample) {
    clsKillAWatt m;
    const double first = At(2024, 3, 5, 23, 59, 58);
    Feed(m, first, 1000, 100);
    Feed(m, first + TimeSerial(0, 0, 1), 2000, 100);  // equal to the peak: not a new one
    Feed(m, At(2024, 3, 6, 0, 0, 1), 4000, 100);      // counts for the old day, then rolls over
    // The rollover hands the old peak and its original time to Yesterday and clears both for
    // Today.
    for (int32_t p = Yesterday; p <= SinceReset; ++p) {
        EXPECT_EQ(m.Peak(p), p == Today ? 0 : 100) << p;
        EXPECT_EQ(m.PeakTime(p), p == Today ? 0 : first) << p;
    }
    // The new day's first sample sets its peak even at 0 W; an equal one after it does not.
    const double newDay = At(2024, 3, 6, 0, 0, 2);
    // A plain "greater than" against the cleared peak of 0 would miss this sample and leave
    // PeakTime at 0, so a cleared peak has to be told apart from a measured 0 W.
    Feed(m, newDay, 5000, 0);
    Feed(m, newDay + TimeSerial(0, 0, 1), 6000, 0);
    EXPECT_EQ(m.Peak(Today), 0);
    EXPECT_EQ(m.PeakTime(Today), newDay);
}

TEST(KillAWatt, MinuteSlotsAfterGapsOfFourAndFiveSeconds) {
    // Up to 4 s each elapsed second held the sample's power; from 5 s on the seconds in between
    // are unknown and the last slot alone holds the sample.
    const struct {
        int gap;
        bool unknownBetween;
    } cases[] = {{4, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        clsKillAWatt m;
        const double t0 = At(2024, 3, 5, 10);
        Feed(m, t0, 0, 100);
        // The second sample is needed because the first writes no history; its 100 W is the value
        // that must later appear shifted by the gap.
        Feed(m, t0 + TimeSerial(0, 0, 1), 1000, 100);
        Feed(m, t0 + TimeSerial(0, 0, 1 + c.gap), 1000 * (1 + c.gap), 300);
        const double wh = c.gap * 1000 / 3600000.0 * 300;
        // For 4 s at 300 W the 0.333 Wh is spread as 0.083 Wh over slots 56 to 59. For 5 s the
        // whole 0.417 Wh goes into slot 59, and slots 55 to 58 stay unknown.
        const double slotWh = c.unknownBetween ? wh : wh / c.gap;
        const DoubleArray demand = m.DemandRecent(Minute);
        const DoubleArray usage = m.UsageRecent(Minute);
        EXPECT_EQ(demand(59 - c.gap), 100);  // the previous sample, shifted
        for (int32_t i = 60 - c.gap; i < 59; ++i) {
            EXPECT_EQ(demand(i), c.unknownBetween ? NoValue : 300) << i;
            EXPECT_EQ(usage(i), c.unknownBetween ? NoValue : slotWh) << i;
        }
        EXPECT_EQ(demand(59), 300);
        EXPECT_DOUBLE_EQ(usage(59), slotWh);
    }
}

TEST(KillAWatt, HistoryAfterAThreeDayGap) {
    clsKillAWatt m;
    for (int i = 0; i < 3; ++i)
        Feed(m, At(2024, 3, 5, 10) + TimeSerial(0, 0, i), 1000 * (i + 1), 100);
    const DoubleArray weekBefore = m.DemandRecent(Week);
    // The tick moves just 2 s while the date jumps three days, so the shift must come from the
    // date. Three days outrun the Minute, Hour and Day arrays, leaving only their current slots
    // known.
    Feed(m, At(2024, 3, 8, 10), 5000, 100);
    for (const int32_t level : {Minute, Hour, Day}) {
        const DoubleArray d = m.DemandRecent(level);
        for (int32_t i = 0; i < d.UBound(); ++i) EXPECT_EQ(d(i), NoValue) << level << " " << i;
        EXPECT_NE(d(d.UBound()), NoValue);
    }
    const DoubleArray week = m.DemandRecent(Week);
    // The old current day moves from slot 6 to 6 - 3 = 3, and in the 31-slot Month array from 30
    // to 27.
    EXPECT_EQ(week(3), weekBefore(6));  // shifted by three days
    EXPECT_EQ(week(4), NoValue);
    EXPECT_EQ(m.DemandRecent(Month)(27), weekBefore(6));
}

TEST(KillAWatt, SameSecondAndClockSetBack) {
    clsKillAWatt m;
    const double t0 = At(2024, 3, 5, 10);
    Feed(m, t0, 1000, 100);
    Feed(m, t0 + TimeSerial(0, 0, 1), 2000, 100);
    const DoubleArray minuteBefore = m.DemandRecent(Minute);
    const double hourUsage = m.UsageRecent(Hour)(59);
    Feed(m, t0 + TimeSerial(0, 0, 1) + 0.5 / 86400, 2500, 500);  // same second
    // Within one second the Minute demand keeps its first reading, yet the 500 ms at 500 W still
    // count as energy in the Hour slot below.
    EXPECT_EQ(m.DemandRecent(Minute), minuteBefore);
    EXPECT_NEAR(m.UsageRecent(Hour)(59), hourUsage + 500 / 3600000.0 * 500, 1e-12);

    // An hour back: energy by the tick, no history shift.
    Feed(m, t0 - TimeSerial(1, 0, 0), 3500, 100);
    EXPECT_EQ(m.DemandRecent(Minute)(58), minuteBefore(58));
    // The timestamp follows the clock back, so later gaps are measured from the new time.
    EXPECT_EQ(m.Timestamp(), t0 - TimeSerial(1, 0, 0));
}

TEST(KillAWatt, AlarmCounters) {
    clsKillAWatt m;
    m.SetAlarmActive(true);
    const double t0 = At(2024, 3, 5, 10);
    Feed(m, t0, 1000, 100);
    Feed(m, t0 + TimeSerial(0, 0, 1), 2000, 600);  // outside the band 1 s later
    // The first notice is due as soon as the power leaves the band, while tripping waits until the
    // time outside exceeds the duration of 60 s.
    EXPECT_TRUE(m.AlarmNotifyDue());
    EXPECT_FALSE(m.AlarmTripped());
    m.ResetAlarmNotify();
    EXPECT_FALSE(m.AlarmNotifyDue());
    Feed(m, t0 + TimeSerial(0, 1, 2), 63000, 700);  // 61 s outside
    EXPECT_TRUE(m.AlarmTripped());
    Feed(m, t0 + TimeSerial(0, 1, 3), 64000, 500);  // the upper limit itself is inside
    EXPECT_FALSE(m.AlarmTripped());

    // A clock set back leaves the counter negative outside the band; inside, it climbs back
    // by the elapsed seconds and is cleared once it reached 0.
    Feed(m, t0 + TimeSerial(0, 1, 4), 65000, 900);
    Feed(m, t0 + TimeSerial(0, 0, 4), 66000, 900);   // 60 s back, outside: counter 1 - 60
    Feed(m, t0 + TimeSerial(0, 0, 34), 67000, 100);  // inside: -59 + 30
    Feed(m, t0 + TimeSerial(0, 1, 4), 68000, 100);   // inside: -29 + 30 = 1
    EXPECT_FALSE(m.AlarmTripped());
    // Changing the duration restarts the counter. The test for tripping is strict, so a counter of
    // 0 does not exceed a duration of 0, but one second outside does.
    m.SetAlarmDuration(0);
    EXPECT_FALSE(m.AlarmTripped());                 // the counter is 0 again after the change
    Feed(m, t0 + TimeSerial(0, 1, 5), 69000, 100);  // inside and not negative: cleared
    Feed(m, t0 + TimeSerial(0, 1, 6), 70000, 900);
    EXPECT_TRUE(m.AlarmTripped());

    m.SetAlarmActive(false);
    EXPECT_FALSE(m.AlarmNotifyDue());
    m.SetAlarmInterval(30);
    m.SetAlarmActive(true);
    Feed(m, t0 + TimeSerial(0, 1, 7), 71000, 100);
    EXPECT_TRUE(m.AlarmNotifyDue());  // switched on: a notice is due at once
}

TEST(KillAWatt, TheBandIncludesBothLimits) {
    const struct {
        const char* what;
        double lower, watts;
        bool tripped;
    } cases[] = {
        {"at the upper limit", 0, 500, false},
        {"at the default lower limit", 0, 0, false},
        {"at a lower limit of 100 W", 100, 100, false},
        {"just below it", 100, 99.9, true},
    };
    for (const auto& c : cases) {
        clsKillAWatt m;
        m.SetAlarmLowerLimit(c.lower);
        m.SetAlarmActive(true);
        const double t0 = At(2024, 3, 5, 10);
        // The first sample starts the timing and the next two add 40 s each. The power is
        // constant, so the counter reaches 80 outside the band and stays at 0 inside it.
        for (int i = 0; i <= 2; ++i) Feed(m, t0 + TimeSerial(0, 0, 40 * i), 40000 * i, c.watts);
        EXPECT_EQ(m.AlarmTripped(), c.tripped) << c.what;  // 80 s, past the 60 s duration
    }
}

TEST(KillAWatt, AlarmSetters) {
    clsKillAWatt m;
    m.SetAlarmActive(true);
    Feed(m, At(2024, 3, 5, 10), 0, 900);
    Feed(m, At(2024, 3, 5, 10, 0, 10), 10000, 900);
    m.SetAlarmDuration(60);  // equal: nothing changes
    // Ten seconds are already counted, so a duration of 5 would trip at once if the counter were
    // kept. It starts over, and the sample 6 s later trips it.
    m.SetAlarmDuration(5);
    EXPECT_FALSE(m.AlarmTripped());
    Feed(m, At(2024, 3, 5, 10, 0, 16), 16000, 900);
    EXPECT_TRUE(m.AlarmTripped());
    m.SetAlarmActive(true);  // true over true: the duration restarts, the notice counter stays
    EXPECT_FALSE(m.AlarmTripped());
    EXPECT_TRUE(m.AlarmNotifyDue());
}

TEST(KillAWatt, AverageDemandAndLoadFactor) {
    clsKillAWatt m;
    DoubleArray minute(0, 59, NoValue);
    for (int i = 30; i < 60; ++i) minute(i) = 100;
    m.SetDemandRecent(Minute, minute);
    DoubleArray hour(0, 59, NoValue);
    hour(59) = 80;
    hour(58) = 40;
    m.SetDemandRecent(Hour, hour);
    // Up to 60 s the newest Minute slots are averaged, with unknown ones left out; beyond that
    // whole Hour slots are used, 90 / 60 giving one and 120 / 60 two: (80 + 40) / 2 = 60.
    EXPECT_EQ(m.AverageDemand(30), 100);
    EXPECT_EQ(m.AverageDemand(60), 100);
    EXPECT_EQ(m.AverageDemand(90), 80);   // the current Hour slot alone
    EXPECT_EQ(m.AverageDemand(120), 60);  // two slots
    // Two hours reach past the Hour array and find no data, which gives NoValue; a span longer
    // than a day gives 0 instead.
    EXPECT_EQ(m.AverageDemand(7200), NoValue);
    EXPECT_EQ(m.AverageDemand(90000), 0);
    clsKillAWatt empty;
    EXPECT_EQ(empty.AverageDemand(10), NoValue);

    Feed(m, At(2024, 3, 5, 10), 0, 120);
    Feed(m, At(2024, 3, 5, 10, 0, 1), 1000, 60);
    // The first sample sets the 120 W peak without adding energy, so the average is the 60 W of
    // the one metered second: 60 / 120. With the peak cleared there is nothing to divide by, hence
    // NoValue.
    EXPECT_EQ(m.LoadFactor(0), 0.5);
    m.ResetPeakSinceReset();
    EXPECT_EQ(m.LoadFactor(0), NoValue);
}

TEST(KillAWatt, HistorySetters) {
    clsKillAWatt m;
    DoubleArray seventy(0, 69);
    for (int i = 0; i < 70; ++i) seventy(i) = i;
    m.SetDemandRecent(Minute, seventy);
    // A source that is too long keeps its first 60 values, not its last; a shorter one leaves the
    // remaining slots at NoValue.
    EXPECT_EQ(m.DemandRecent(Minute)(59), 59);
    DoubleArray ten(1, 10, 7);  // copied from its own lower bound into slots 0..9
    m.SetUsageRecent(Hour, ten);
    EXPECT_EQ(m.UsageRecent(Hour)(9), 7);
    EXPECT_EQ(m.UsageRecent(Hour)(10), NoValue);
    m.SetUsageRecent(9, ten);  // another interval changes nothing
}

TEST(KillAWatt, IsReceivingWithinFiveSeconds) {
    ScopedClock clock(At(2024, 3, 5, 10), 0);
    clsKillAWatt m;
    Feed(m, clock.now(), 0, 100);
    clock.Advance(4000);
    EXPECT_TRUE(m.IsReceiving());
    clock.Advance(1000);
    // The limit is exclusive: an age of exactly 5 s no longer counts as receiving.
    EXPECT_FALSE(m.IsReceiving());
    clock.Set(At(2024, 3, 5, 9), 0);
    EXPECT_TRUE(m.IsReceiving());  // a timestamp later than now
}

TEST(KillAWatt, ResetsAndEnergyAfterReset) {
    clsKillAWatt m;
    const double t0 = At(2024, 3, 5, 10);
    Feed(m, t0, 0, 100);
    Feed(m, t0 + TimeSerial(0, 0, 1), 1000, 3600);
    m.ResetUsageSinceReset();
    EXPECT_EQ(m.Usage(SinceReset), 0);
    EXPECT_NEAR(m.Usage(ToDate), 1, 1e-12);
    m.ResetData();
    for (int32_t p = 0; p < kUsagePeriods; ++p) EXPECT_EQ(m.Usage(p), 0);
    // ResetData clears totals and history but keeps the last reading and its time. Without them
    // the next sample would count as a first one and lose its second of energy.
    EXPECT_EQ(m.Timestamp(), t0 + TimeSerial(0, 0, 1));
    EXPECT_EQ(m.Watts(), 3600);
    // The minute after a reset keeps its energy in the emptied history.
    Feed(m, t0 + TimeSerial(0, 0, 2), 2000, 3600);
    // One Wh, not two, shows that the energy from before the reset is gone from the history.
    EXPECT_NEAR(m.UsageRecent(Hour)(59), 1, 1e-12);
    EXPECT_NEAR(m.UsageRecent(Year)(11), 1, 1e-12);
}

TEST(KillAWatt, DemoSamples) {
    // Declared before the override that refers to it, so it outlives that override. Each draw
    // removes the front number, and a list must hold at least as many as the call takes, since
    // front() on an empty vector is undefined.
    std::vector<double> draws;
    ScopedRandom random([&] {
        const double r = draws.front();
        draws.erase(draws.begin());
        return r;
    });
    clsKillAWatt m;
    // No history: the base is drawn between 60 and 500 W (the third draw).
    draws = {0.5, 0.5, 0.25, 0.5};
    // The base is 60 + 0.25 * (500 - 60) = 170 W. The draws of 0.5 are midpoints and add no
    // deviation, so the readings come out exact.
    m.GenerateDemoSample(At(2024, 3, 5, 12), 0);
    EXPECT_EQ(m.Volts(), 120);
    EXPECT_EQ(m.Amps(), 0);
    EXPECT_EQ(m.Watts(), 170);
    // At noon the base stays; in the morning it creeps up, in the evening down.
    draws = {0.5, 0.5, 0.5};
    // The base is kept between calls, so this one takes three draws instead of four.
    m.GenerateDemoSample(At(2024, 3, 5, 12, 0, 1), 1000);
    EXPECT_EQ(m.Watts(), 170);
    draws = {0.5, 0.5, 1.0, 0.5};
    // Away from noon an extra draw sets the size of the step; 1.0 gives the full 0.02 %, from 170
    // to 170.034 W.
    m.GenerateDemoSample(At(2024, 3, 6, 7), 2000);
    EXPECT_DOUBLE_EQ(m.Watts(), 170 * 1.0002);
    draws = {0.5, 0.5, 1.0, 0.5};
    m.GenerateDemoSample(At(2024, 3, 6, 18), 3000);
    EXPECT_DOUBLE_EQ(m.Watts(), 170 * 1.0002 * 0.9998);
    EXPECT_TRUE(draws.empty());

    // A meter with history starts from its average of the last hour.
    clsKillAWatt withHistory;
    DoubleArray hour(0, 59, NoValue);
    hour(59) = 200;
    withHistory.SetDemandRecent(Hour, hour);
    draws = {0.5, 0.5, 0.5};
    // Three draws are enough even for the first sample, because the known average of 200 W
    // replaces the drawn base.
    withHistory.GenerateDemoSample(At(2024, 3, 5, 12), 0);
    EXPECT_EQ(withHistory.Watts(), 200);
}

TEST(KillAWatt, CurrentDemandSlotsAreTheMeansOfTheFinerLevels) {
    // Samples after gaps that move one level or several, with a load of history and a reset
    // between them: every current demand slot is ArrayAverage of its finer level, exactly.
    clsKillAWatt m;
    // Starting 70 s before midnight near the end of a month lets the short gaps cross minute
    // boundaries and the long ones cross days and months.
    double when = At(2024, 3, 30, 23, 58, 50);
    int32_t tick = 0;
    int step = 0;
    const auto expectMeans = [&] {
        SCOPED_TRACE(step);
        const struct {
            HistoryInterval level, finer;
        } pairs[] = {{Hour, Minute}, {Day, Hour}, {Week, Day}, {Year, Month}};
        for (const auto& p : pairs) {
            const DoubleArray level = m.DemandRecent(p.level);
            // The comparison has no tolerance, so a running average that rounds differently from
            // ArrayAverage would fail.
            EXPECT_EQ(level(level.UBound()), modArray::ArrayAverage(m.DemandRecent(p.finer)))
                << p.level;
        }
    };
    // The 0 after the 7 falls right after the history is loaded, so the current slots must match
    // the loaded values although no time has passed.
    const int gaps[] = {0, 1, 1, 3, 0, 7, 0, 1, 61, 1, 3600, 2, 86400, 1, 2, 40 * 86400, 1};
    for (const int seconds : gaps) {
        when = platform::DateAdd(platform::DateInterval::Second, seconds, when);
        // The tick count wraps as the platform's does (40 days are more than 2^31 ms).
        tick = static_cast<int32_t>(static_cast<uint32_t>(tick) +
                                    static_cast<uint32_t>(seconds) * 1000u);
        // The power changes from step to step, so a mean taken from the wrong level or from stale
        // slots would not match by chance.
        Feed(m, when, tick, 100 + 37.3 * (step % 7));
        // The first sample writes no history, so the comparison starts with the second.
        if (step > 0) expectMeans();
        if (step == 5) {
            DoubleArray loaded = m.DemandRecent(Minute);
            // Every third slot is made unknown so that the average has to skip gaps; slot 59 keeps
            // its measured value.
            for (int32_t i = 0; i < 59; ++i) loaded(i) = i % 3 == 0 ? NoValue : 10.1 * i;
            m.SetDemandRecent(Minute, loaded);
            DoubleArray hours = m.DemandRecent(Hour);
            hours(3) = 123.4;
            m.SetDemandRecent(Hour, hours);
        }
        if (step == 12) m.ResetData();
        ++step;
    }
}
