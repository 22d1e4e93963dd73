/*
 * Checks the texts for power and energy in their short and long forms, with automatic and fixed
 * decimals, for NoValue and in two locales.
 */
#include "app/PowerText.h"
#include "support/NoValue.h"
#include "support/RegionalSettings.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

TEST(PowerText, Table) {
    ScopedLocale pin("en_US");
    // Digits of -1 leave the decimals to the formatter. The long form of power stays in watts
    // longer than the short one: 1500 W is 1.5000 kW but 1,500.0 Watts, while 50000 W is 50.00
    // Kilowatts. The long form of energy has already changed at 1500.
    const struct {
        QString (*format)(double, int32_t, bool);
        double value;
        int32_t digits;
        bool shortForm;
        const char* text;
    } cases[] = {
        {FormatPower, 1000, -1, true, "1,000.0 W"},
        {FormatPower, 1500, -1, true, "1.5000 kW"},
        {FormatPower, 10000, -1, false, "10,000 Watts"},
        {FormatPower, 50000, -1, false, "50.00 Kilowatts"},
        {FormatPower, 1500, -1, false, "1,500.0 Watts"},
        {FormatPower, -1500, -1, true, "-1,500.0 W"},  // a generator stays in watts
        {FormatPower, 229.43, 1, false, "229.4 Watts"},
        {FormatPower, NoValue, -1, true, "--- W"},
        {FormatPower, NoValue, -1, false, "--- Watts"},
        {FormatEnergy, 1000, -1, false, "1,000.0 Watt-hours"},
        {FormatEnergy, 1500, -1, false, "1.5000 Kilowatt-hours"},
        {FormatEnergy, 1500, -1, true, "1.5000 kWh"},
        {FormatEnergy, 12, -1, true, "12.000 Wh"},
        {FormatEnergy, NoValue, -1, false, "--- Watt-hours"},
        {FormatEnergy, NoValue, -1, true, "--- Wh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format(c.value, c.digits, c.shortForm), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(PowerText, FollowsTheLocale) {
    ScopedLocale pin("de_DE");
    EXPECT_EQ(FormatPower(1500, -1, true), "1,5000 kW");
    EXPECT_EQ(FormatEnergy(1000, -1, true), "1.000,0 Wh");
}
