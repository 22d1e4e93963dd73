#include "support/RegionalSettings.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(RegionalSettings, ClassicShortDateAndLongTime) {
    {
        ScopedLocale pin("en_US");
        EXPECT_EQ(RegionalSettings::ShortDateFormat(), "M/d/yyyy");
        EXPECT_EQ(RegionalSettings::LongTimeFormat(), "h:mm:ss AP");
        EXPECT_EQ(RegionalSettings::DecimalSymbol(), ".");
    }
    ScopedLocale pin("de_DE");
    EXPECT_EQ(RegionalSettings::ShortDateFormat(), "dd.MM.yyyy");
    EXPECT_EQ(RegionalSettings::LongTimeFormat(), "HH:mm:ss");
    EXPECT_EQ(RegionalSettings::DecimalSymbol(), ",");
}

TEST(RegionalSettings, NamesDesignatorsAndCurrency) {
    {
        ScopedLocale pin("en_US");
        EXPECT_EQ(RegionalSettings::DayName(1, false), "Sunday");
        EXPECT_EQ(RegionalSettings::DayName(7, true), "Sat");
        EXPECT_EQ(RegionalSettings::MonthName(12, false), "December");
        EXPECT_EQ(RegionalSettings::AMDesignator(), "AM");
        EXPECT_EQ(RegionalSettings::TimeSeparator(), ":");
        EXPECT_EQ(RegionalSettings::CurrencyDecimals(), 2);
    }
    {
        ScopedLocale pin("de_DE");
        EXPECT_EQ(RegionalSettings::DayName(2, false), "Montag");
        EXPECT_EQ(RegionalSettings::CurrencyDecimals(), 2);
    }
    ScopedLocale pin("ja_JP");  // a currency without decimals
    EXPECT_EQ(RegionalSettings::CurrencyDecimals(), 0);
}

TEST(RegionalSettings, ReadingAmountsAndNumbersTyped) {
    struct Case {
        const char* locale;
        const char* text;
        std::optional<double> currency;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"en_US", "$0.1235", 0.1235, std::nullopt},
        {"en_US", " 0.5 ", 0.5, 0.5},
        {"en_US", "1,234.5", 1234.5, 1234.5},
        {"en_US", "($1.50)", -1.5, std::nullopt},
        {"en_US", "-$2.00", -2, std::nullopt},
        {"en_US", "(-1)", std::nullopt, std::nullopt},
        {"en_US", "abc", std::nullopt, std::nullopt},
        {"en_US", "", std::nullopt, std::nullopt},
        {"en_US", "1e999", std::nullopt, std::nullopt},
        {"de_DE", "0,1235\u00A0€", 0.1235, std::nullopt},
        {"de_DE", "1.234,5", 1234.5, 1234.5},
        {"fr_FR", "0,1235\u00A0€", 0.1235, std::nullopt},
        {"fr_FR", "1\u202F234,5", 1234.5, 1234.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        ScopedLocale pin(c.locale);
        EXPECT_EQ(RegionalSettings::ReadCurrencyText(QString::fromUtf8(c.text)), c.currency);
        EXPECT_EQ(RegionalSettings::ReadNumberText(QString::fromUtf8(c.text)), c.number);
    }
    // What the program writes reads back.
    for (const char* locale : {"en_US", "de_DE", "fr_FR", "ja_JP"}) {
        ScopedLocale pin(locale);
        EXPECT_EQ(
            RegionalSettings::ReadCurrencyText(RegionalSettings::CurrencyText(-1234.5, 2, true)),
            -1234.5)
            << locale;
    }
}
