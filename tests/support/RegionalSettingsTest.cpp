/*
 * Checks what the regional settings report for a pinned locale and how amounts and numbers typed
 * by a user are read under it. Each check runs while a ScopedLocale is alive, so its expected text
 * belongs to that locale and not to the machine's. The readers return an optional, and an empty
 * one means that the text was refused.
 */
#include "support/RegionalSettings.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

TEST(RegionalSettings, ClassicShortDateAndLongTime) {
    {
        // The block ends this pin before the de_DE one is made, so the two do not overlap.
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
        // Days count from 1 for Sunday, so 7 is Saturday and 2, checked in German below, is
        // Monday. The flag picks the short name.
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
        // Empty where the text must be refused. The columns differ where a currency sign appears:
        // "$0.1235" is an amount but no number. Parentheses mean a negative amount, so "($1.50)"
        // is -1.5, but "(-1)" with a second minus is refused by both.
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
        // The value is negative and has a fraction, so its sign and decimal symbol must survive in
        // each locale's own form. Under ja_JP the half must survive as well, although that
        // currency has no decimals by default.
        ScopedLocale pin(locale);
        EXPECT_EQ(
            RegionalSettings::ReadCurrencyText(RegionalSettings::CurrencyText(-1234.5, 2, true)),
            -1234.5)
            << locale;
    }
}

TEST(RegionalSettings, NumbersNoDoubleHoldsReadOnlyWhenAsked) {
    using RegionalSettings::NonFinite;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* locale;
        const char* text;
        double value;  // NaN: read as NaN
    };
    const Case cases[] = {
        {"en_US", "1e999", inf},   {"en_US", "-1e999", -inf},   {"en_US", "inf", inf},
        {"en_US", "nan", NAN},     {"en_US", "($1e999)", -inf}, {"de_DE", "1e999 €", inf},
        {"de_DE", "1,5e400", inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        ScopedLocale pin(c.locale);
        const QString text = QString::fromUtf8(c.text);
        // Without NonFinite::Read the same text is refused, so a caller has to opt in to receive
        // an infinity or NaN.
        EXPECT_EQ(RegionalSettings::ReadCurrencyText(text), std::nullopt);
        const std::optional<double> read =
            RegionalSettings::ReadCurrencyText(text, NonFinite::Read);
        // An assertion that ends the test here, because the lines below dereference the optional.
        ASSERT_TRUE(read.has_value());
        // NaN is unequal to everything, itself included, so an equality check could not confirm
        // it.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(*read));
        } else {
            EXPECT_EQ(*read, c.value);
        }
    }
    // A text that is no number, or one too small, stays no number.
    ScopedLocale pin("en_US");
    for (const char* text : {"abc", "", "1e-999", "infinity"})
        EXPECT_EQ(RegionalSettings::ReadNumberText(text, NonFinite::Read), std::nullopt) << text;
    EXPECT_EQ(RegionalSettings::ReadNumberText("12.5", NonFinite::Read), 12.5);
}
