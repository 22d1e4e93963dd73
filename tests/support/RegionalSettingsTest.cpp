#include "support/RegionalSettings.h"

#include <gtest/gtest.h>

TEST(RegionalSettings, ClassicShortDateAndLongTime) {
    {
        RegionalSettings::ScopedLocale pin("en_US");
        EXPECT_EQ(RegionalSettings::ShortDateFormat(), "M/d/yyyy");
        EXPECT_EQ(RegionalSettings::LongTimeFormat(), "h:mm:ss AP");
        EXPECT_EQ(RegionalSettings::DecimalSymbol(), ".");
    }
    RegionalSettings::ScopedLocale pin("de_DE");
    EXPECT_EQ(RegionalSettings::ShortDateFormat(), "dd.MM.yyyy");
    EXPECT_EQ(RegionalSettings::LongTimeFormat(), "HH:mm:ss");
    EXPECT_EQ(RegionalSettings::DecimalSymbol(), ",");
}

TEST(RegionalSettings, NamesDesignatorsAndCurrency) {
    {
        RegionalSettings::ScopedLocale pin("en_US");
        EXPECT_EQ(RegionalSettings::DayName(1, false), "Sunday");
        EXPECT_EQ(RegionalSettings::DayName(7, true), "Sat");
        EXPECT_EQ(RegionalSettings::MonthName(12, false), "December");
        EXPECT_EQ(RegionalSettings::AMDesignator(), "AM");
        EXPECT_EQ(RegionalSettings::TimeSeparator(), ":");
        EXPECT_EQ(RegionalSettings::CurrencyDecimals(), 2);
    }
    {
        RegionalSettings::ScopedLocale pin("de_DE");
        EXPECT_EQ(RegionalSettings::DayName(2, false), "Montag");
        EXPECT_EQ(RegionalSettings::CurrencyDecimals(), 2);
    }
    RegionalSettings::ScopedLocale pin("ja_JP");  // a currency without decimals
    EXPECT_EQ(RegionalSettings::CurrencyDecimals(), 0);
}
