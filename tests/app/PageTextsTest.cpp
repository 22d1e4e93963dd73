// The texts of the pages, built from a meter as pure functions: the Current Conditions page,
// the totals grid, the recent-values graph's X values, header and mouse-over texts.

#include "app/CurrentConditionsPage.h"
#include "app/RecentGraphPage.h"
#include "app/TotalsGridPage.h"
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "support/NoValue.h"
#include "support/RegionalSettings.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::DateSerial;
using platform::TimeSerial;

// Price and CO2 weight per kWh. A 100 W load over a year of 8760 hours is 876 kWh, which gives 876
// * 0.106 = 92.86 dollars and 876 * 0.1251 = 109.59 lbs.
constexpr double kMils = 0.106;
constexpr double kCO2 = 0.1251;

// Tuesday morning.
double Now() {
    return DateSerial(2024, 3, 5) + TimeSerial(10, 0, 0);
}

// A meter that has received a steady load for the last minute, its latest reading Watts.
clsKillAWatt Steady(double watts = 100, double average = 100) {
    // The 60 slots of the minute's history are filled with the average, then one sample is added
    // at 120 volts. Its time and tick 1000 match the fixture's clock, so it counts as just
    // received until a test moves clock_.
    clsKillAWatt m;
    m.SetDemandRecent(Minute, DoubleArray(0, 59, average));
    m.AddSample(120, watts / 120, watts, Now(), 1000);
    return m;
}

// Pins the locale and the clock, as the texts depend on both: number and time formats, the age of
// the last sample, words such as Today.
class PageTexts : public testing::Test {
protected:
    ScopedLocale locale_{"en_US"};
    ScopedClock clock_{Now(), 1000};
};

TEST_F(PageTexts, CurrentConditionsExamplesAtASteadyHundredWatts) {
    struct Case {
        DisplayUnit unit;
        int32_t interval;
        double watts;
        const char* value;
    };
    // Power shows the latest reading, the other units scale the average to the interval; in the
    // 1500 W row the average stays at 100. Cost for a minute: 100 W / 60 = 1.667 Wh, times 0.106 /
    // 1000 = 0.000177, shown as $0.00018.
    const Case cases[] = {
        {DisplayUnit::Power, Week, 100, "100.00 W"},
        {DisplayUnit::Power, Minute, 1500, "1.5000 kW"},
        {DisplayUnit::Energy, Hour, 100, "100.00 Wh"},
        {DisplayUnit::Energy, Day, 100, "2.4000 kWh"},
        {DisplayUnit::Energy, Year, 100, "876.0 kWh"},
        {DisplayUnit::Cost, Minute, 100, "$0.00018"},
        {DisplayUnit::Cost, Year, 100, "$92.86"},
        {DisplayUnit::CO2, Year, 100, "109.59 lbs"},
    };
    for (const Case& c : cases) {
        const CurrentConditions page =
            CurrentConditionsFor(Steady(c.watts), c.unit, c.interval, kMils, kCO2);
        EXPECT_EQ(page.CurrentValue.toStdString(), c.value) << c.value;
    }
    const CurrentConditions power =
        CurrentConditionsFor(Steady(), DisplayUnit::Power, Minute, kMils, kCO2);
    EXPECT_EQ(power.CurrentInterval, "Sampled @ 10:00:00 AM");
    EXPECT_EQ(power.CurrentVolts, "120.0 Volts");
    EXPECT_EQ(power.CurrentAmps, "0.8 Amps");
    EXPECT_EQ(power.Max, "100.00 W");
    EXPECT_EQ(power.MeterToolTip, "Peak: 100.00 W Load Factor: 100.0%");
    // Cost is reckoned over an interval, so this line names the interval rather than the time of
    // the sample.
    EXPECT_EQ(CurrentConditionsFor(Steady(), DisplayUnit::Cost, Month, kMils, kCO2).CurrentInterval,
              "per Month");

    ScopedLocale german("de_DE");
    EXPECT_EQ(CurrentConditionsFor(Steady(), DisplayUnit::Energy, Day, kMils, kCO2).CurrentValue,
              "2,4000 kWh");
}

TEST_F(PageTexts, CurrentConditionsStaleAndWithoutAverage) {
    clsKillAWatt stale = Steady();
    clock_.Advance(5000);  // the last sample is 5 s old
    // Indexed by the number of the DisplayUnit: Power, Energy, Cost, CO2. Without a fresh sample
    // Cost shows $0.00 where the others show dashes.
    const char* staleValues[] = {"--- W", "--- Wh", "$0.00", "--- lbs"};
    for (int unit = 0; unit < 4; ++unit) {
        const CurrentConditions page =
            CurrentConditionsFor(stale, static_cast<DisplayUnit>(unit), Day, kMils, kCO2);
        EXPECT_EQ(page.CurrentValue.toStdString(), staleValues[unit]);
        EXPECT_EQ(page.CurrentVolts, "--- Volts");
        EXPECT_EQ(page.CurrentAmps, "--- Amps");
        EXPECT_FALSE(page.Max);  // the peak text stays as it was
        EXPECT_FALSE(page.IndicatorLeft);
        EXPECT_FALSE(page.AlarmShown);
        EXPECT_TRUE(page.MeterToolTip.isEmpty());
    }
    EXPECT_EQ(CurrentConditionsFor(stale, DisplayUnit::Power, Day, kMils, kCO2).CurrentInterval,
              "Sampled @ 10:00:00 AM");
    EXPECT_EQ(
        CurrentConditionsFor(clsKillAWatt(), DisplayUnit::Power, Day, kMils, kCO2).CurrentInterval,
        "Sampled @ ");

    // Right after a reset of the data the meter still receives but has no average.
    clock_.Set(Now(), 1000);
    // The new sample carries tick 1000, so the clock had to go back there first; at the advanced
    // tick this meter would be stale as well.
    clsKillAWatt reset = Steady();
    reset.ResetData();
    // Power survives the reset because it needs just the latest reading; the other three are
    // worked out from the average, which is gone.
    const char* resetValues[] = {"100.00 W", "--- Wh", "$0.00", "--- lbs"};
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(CurrentConditionsFor(reset, static_cast<DisplayUnit>(unit), Year, kMils, kCO2)
                      .CurrentValue.toStdString(),
                  resetValues[unit]);
}

TEST_F(PageTexts, LoadFactorMarkerStaysOnTheBar) {
    // The expected left is 300 + 3630 * watts / peak, with the ratio held between 0 and 1: 50 /
    // 100 gives 300 + 1815, and 100 / 50 stops at the right end. The ratio must be limited while
    // still a double, as 100 / 1e-300 does not fit a float. A zero peak gives no position.
    struct Case {
        double watts, peak;
        std::optional<float> left;
    };
    // The bar runs from 360 to 3990 twips; the marker's left edge sits 60 twips before.
    const Case cases[] = {{50, 100, 300.0f + 1815.0f},
                          {100, 50, 300.0f + 3630.0f},
                          {-20, 100, 300.0f},
                          {100, 1e-300, 300.0f + 3630.0f},  // far beyond a float
                          {100, 0, std::nullopt}};
    for (const Case& c : cases) {
        clsKillAWatt m = Steady(c.watts);
        // Set after the sample, so that this peak replaces whatever the sample left and may lie
        // below the reading.
        m.SetPeak(SinceReset, c.peak);
        EXPECT_EQ(CurrentConditionsFor(m, DisplayUnit::Power, Minute, kMils, kCO2).IndicatorLeft,
                  c.left)
            << c.watts << " / " << c.peak;
    }
}

TEST_F(PageTexts, TotalsGridExamplesAndForms) {
    clsKillAWatt m;
    const double at = TimeSerial(15, 15, 22);
    m.SetPeak(Today, 1500);
    m.SetPeakTime(Today, DateSerial(2024, 3, 5) + at);
    m.SetPeak(ThisWeek, 1500);
    m.SetPeakTime(ThisWeek, DateSerial(2024, 3, 4) + at);  // Monday
    m.SetPeak(ThisMonth, 1500);
    m.SetPeakTime(ThisMonth, DateSerial(2010, 8, 23) + at);
    m.SetUsage(ToDate, 2400);
    m.SetUsage(Yesterday, NoValue);
    const double today = DateSerial(2024, 3, 5);
    const auto cell = [&](int32_t period, DisplayUnit unit) {
        return TotalsCellText(m, period, unit, kMils, kCO2, today).toStdString();
    };
    // The longer the period, the more of the date is shown: the time alone for Today, the weekday
    // for ThisWeek, the full date for ThisMonth.
    EXPECT_EQ(cell(Today, DisplayUnit::Power), "1.5000 kW @ 3:15:22 PM");
    EXPECT_EQ(cell(ThisWeek, DisplayUnit::Power), "1.5000 kW on Mon @ 3:15:22 PM");
    EXPECT_EQ(cell(ThisMonth, DisplayUnit::Power), "1.5000 kW on 8/23/2010 @ 3:15:22 PM");
    EXPECT_EQ(cell(ToDate, DisplayUnit::Energy), "2.4000 kWh");
    // 2400 Wh is 2.4 kWh: 2.4 * 0.106 = 0.2544 dollars, and 2.4 * 0.1251 = 0.30024 lbs.
    EXPECT_EQ(cell(ToDate, DisplayUnit::Cost), "$0.25440");
    EXPECT_EQ(cell(ToDate, DisplayUnit::CO2), "0.30024 lbs");
    EXPECT_EQ(cell(Yesterday, DisplayUnit::Energy), "--- Wh");
    // A missing usage keeps its dashes here, unlike the current conditions, which show $0.00.
    EXPECT_EQ(cell(Yesterday, DisplayUnit::Cost), "$ ---");
    EXPECT_EQ(cell(Yesterday, DisplayUnit::CO2), "--- lbs");
    // No peak yet: the date 0, whose day of the month (30) must not pick the " last " form.
    EXPECT_EQ(cell(Yesterday, DisplayUnit::Power), "0.00 W @ ");
    EXPECT_EQ(cell(SinceReset, DisplayUnit::Power), "0.00 W on  @ ");
    // On 2 March the week had begun in February, and day 30 of the empty date is above day 2, just
    // as for a peak from last month. The zero date must still give the empty form.
    const clsKillAWatt fresh;
    EXPECT_EQ(
        TotalsCellText(fresh, ThisWeek, DisplayUnit::Power, kMils, kCO2, DateSerial(2024, 3, 2))
            .toStdString(),
        "0.00 W on  @ ");

    EXPECT_EQ(TotalsHeaderText(DisplayUnit::Power), "Peak Power Demand");
    EXPECT_EQ(TotalsHeaderText(DisplayUnit::Energy), "Total Usage");
    EXPECT_EQ(TotalsHeaderText(DisplayUnit::Cost), "Total Cost");
    EXPECT_EQ(TotalsHeaderText(DisplayUnit::CO2), "Total Production");
}

TEST_F(PageTexts, TotalsThisWeekAcrossTheMonthAndAtMidnight) {
    struct Case {
        double peakTime, today;
        const char* text;
    };
    const double at = TimeSerial(15, 15, 22);
    // The peak of 30 October has a higher day number than 2 November (30 > 2) and so reads "last
    // Monday", in full; that of 1 November (1 < 2) keeps the short weekday.
    const Case cases[] = {
        // The week began in the previous month: a later day of the month is last month's.
        {DateSerial(2023, 10, 30) + at, DateSerial(2023, 11, 2),
         "1.5000 kW last Monday @ 3:15:22 PM"},
        {DateSerial(2023, 11, 1) + at, DateSerial(2023, 11, 2), "1.5000 kW on Wed @ 3:15:22 PM"},
        // Day words only for a peak exactly at midnight.
        {DateSerial(2024, 3, 5), DateSerial(2024, 3, 5), "1.5000 kW on Today @ 12:00:00 AM"},
        {DateSerial(2024, 3, 4), DateSerial(2024, 3, 5), "1.5000 kW on Yesterday @ 12:00:00 AM"},
        {DateSerial(2024, 3, 4) + TimeSerial(0, 0, 1), DateSerial(2024, 3, 5),
         "1.5000 kW on Mon @ 12:00:01 AM"},
    };
    for (const Case& c : cases) {
        // Keeps the clock on the same day as the today argument, so that the two agree on what
        // Today and Yesterday mean.
        clock_.Set(c.today + TimeSerial(9, 0, 0), 1000);
        clsKillAWatt m;
        m.SetPeak(ThisWeek, 1500);
        m.SetPeakTime(ThisWeek, c.peakTime);
        EXPECT_EQ(
            TotalsCellText(m, ThisWeek, DisplayUnit::Power, kMils, kCO2, c.today).toStdString(),
            c.text);
    }
}

TEST_F(PageTexts, RecentXValuesPerInterval) {
    struct Case {
        double timestamp;
        int32_t interval;
        double first, last;
    };
    const double base = DateSerial(1980, 1, 1);
    // X values count slots since the start of 1980. The last is the running slot's number plus
    // one, its end; the first lies one window back. Hour at 2:00:30: 120 whole minutes, so 62 to
    // 121, 60 slots. Year in March 1981: 12 + 2 = 14 months, so 4 to 15, 12 slots.
    const Case cases[] = {
        {base + TimeSerial(0, 1, 0), Minute, 2, 61},
        {base + TimeSerial(2, 0, 30), Hour, 120 - 58, 121},
        {base + TimeSerial(5, 59, 59), Day, 5 - 22, 6},
        {base + 9.5, Week, 9 - 5, 10},
        {base + 9.5, Month, 9 - 29, 10},
        {DateSerial(1981, 3, 15), Year, 14 - 10, 15},
        // Beyond 32 bits: after 2048-01-19, and a meter that never received (the date 0).
        {DateSerial(2050, 1, 1), Minute, 2209075200.0 - 58, 2209075201.0},
        {0, Minute, -2524694400.0 - 58, -2524694399.0},
        {0, Year, -961 - 10, -960},
    };
    for (const Case& c : cases) {
        const std::vector<double> x = RecentXValues(c.timestamp, c.interval);
        ASSERT_FALSE(x.empty());
        EXPECT_EQ(x.front(), c.first) << c.interval;
        EXPECT_EQ(x.back(), c.last) << c.interval;
        // Neighbours must differ by exactly one, also beyond 32 bits and below zero; with both
        // ends checked, this fixes the number of values.
        for (size_t i = 1; i < x.size(); ++i) EXPECT_EQ(x[i], x[i - 1] + 1);
    }
    EXPECT_EQ(RecentXValues(0, Minute).size(), 60u);
    EXPECT_EQ(RecentXValues(0, Month).size(), 31u);
}

TEST_F(PageTexts, RecentHeaderTexts) {
    DoubleArray values(0, 2, NoValue);
    // With no value at all, Cost has neither a dollar sign nor dashes, just the suffix with its
    // leading space.
    const char* empty[] = {"--- Watts (average)", "--- Watt-hours (total)", " (total)",
                           "--- lbs (total)"};
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(RecentHeaderText(static_cast<DisplayUnit>(unit), values).toStdString(),
                  empty[unit]);
    values(0) = 100;
    values(2) = 200;
    // Slot 1 still holds NoValue and must stay out of the count too: (100 + 200) / 2 = 150, not
    // 300 / 3.
    EXPECT_EQ(RecentHeaderText(DisplayUnit::Power, values), "150.00 Watts (average)");
    EXPECT_EQ(RecentHeaderText(DisplayUnit::Energy, values), "300.00 Watt-hours (total)");
    EXPECT_EQ(RecentHeaderText(DisplayUnit::Cost, values), "$300.00 (total)");
    EXPECT_EQ(RecentHeaderText(DisplayUnit::CO2, values), "300.00 lbs (total)");

    clsKillAWatt m;
    DoubleArray usage(0, 6, NoValue);
    usage(6) = 2400;
    m.SetUsageRecent(Week, usage);
    EXPECT_EQ(RecentYValues(m, DisplayUnit::Cost, Week, kMils, kCO2)(6), 2400 * kMils / 1000);
    // NoValue must pass through unscaled, or a gap would look like a real amount.
    EXPECT_EQ(RecentYValues(m, DisplayUnit::CO2, Week, kMils, kCO2)(5), NoValue);
}

TEST_F(PageTexts, MouseOverTextsNameTheSlot) {
    struct Case {
        DisplayUnit unit;
        int32_t interval;
        double y, slotEnd;
        const char* text;
    };
    const double today = DateSerial(2024, 3, 5);
    // Day and month slots are named by what lies before slotEnd: the one ending 28 February 2024,
    // a Wednesday, is Tuesday's, and the one ending 1 April is March's. Minutes and hours are
    // named by their end. Today and Yesterday hang on the fixture's clock, since no current date
    // is passed in.
    const Case cases[] = {
        {DisplayUnit::Power, Minute, 231.5, today + TimeSerial(10, 4, 5), "231.50 W @ 10:04:05 AM"},
        {DisplayUnit::Power, Hour, 231.5, today + TimeSerial(10, 5, 0),
         "231.50 W (avg.) for minute ending 10:05 AM"},
        {DisplayUnit::Energy, Day, 1200, today + TimeSerial(11, 0, 0),
         "1.2000 kWh (total) for hour ending 11 AM"},
        {DisplayUnit::Cost, Week, 0.126, DateSerial(2024, 2, 28), "$0.12600 (total) for Tuesday"},
        // A day slot stands at its end: today's bar is named today, yesterday's yesterday.
        {DisplayUnit::Power, Week, 50, today + 1, "50.00 W (avg.) for Today"},
        {DisplayUnit::Energy, Week, 50, today, "50.00 Wh (total) for Yesterday"},
        {DisplayUnit::CO2, Month, 0.5, today, "0.5000 lbs (total) for Mon Mar 4, 2024"},
        {DisplayUnit::Power, Year, 80, DateSerial(2024, 4, 1), "80.00 W (avg.) for March 2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecentMouseOverText(c.unit, c.interval, c.y, c.slotEnd).toStdString(), c.text);
}

}  // namespace
