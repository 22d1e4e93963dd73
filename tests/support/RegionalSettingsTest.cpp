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
