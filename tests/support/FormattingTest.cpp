/*
 * Pins down the texts made from numbers, currency amounts, percentages and dates, mostly under
 * both an American and a German locale. The number tests centre on the decimals chosen from a
 * value's magnitude when digits is -1, and on the text shown in place of a marker value. The date
 * tests cover named formats, code strings and day words. Locale and clock are set by objects that
 * live for the enclosing block, so they must be created before the formatter is called.
 */
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "support/NoValue.h"
#include "support/RegionalSettings.h"
#include "support/modFormatting.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

using namespace modFormatting;
using platform::DateSerial;
using platform::TimeSerial;

namespace {

// One row gives a value, its digits and the expected text per locale. Digits of -1 asks for
// decimals that follow the magnitude. The texts are UTF-8, since they hold the euro sign.
struct Case {
    double value;
    int32_t digits;
    const char* enUS;
    const char* deDE;
};

using Formatter = QString (*)(const QVariant&, int32_t, TriState, TriState, TriState, double,
                              const QString&);

// Every case under both locales, at the locale's defaults, with "---" for no value.
void ExpectTable(Formatter format, std::initializer_list<Case> cases) {
    for (const bool us : {true, false}) {
        // The locale object lives for one pass of the loop, so all rows run under it before the
        // next locale is set.
        ScopedLocale pin(us ? "en_US" : "de_DE");
        for (const Case& c : cases) {
            EXPECT_EQ(format(c.value, c.digits, TriState::UseDefault, TriState::UseDefault,
                             TriState::UseDefault, NoValue, QStringLiteral("---")),
                      QString::fromUtf8(us ? c.enUS : c.deDE))
                << (us ? "en_US" : "de_DE") << ", value " << c.value << ", digits " << c.digits;
        }
    }
}

}  // namespace

TEST(FormatNumberAuto, Table) {
    // With digits -1, let m be log10 of the absolute value rounded to a whole number; the decimals
    // are then 4 - m, held between 0 and 5. For 1500, log10 is 3.18, so m = 3 and one decimal is
    // shown. For 0.000012, m = -5 would ask for 9 decimals, and the upper limit makes it 5.
    ExpectTable(FormatNumberAuto,
                {
                    {5000, -1, "5,000", "5.000"},
                    {3163, -1, "3,163", "3.163"},      // above 10^3.5
                    {3162, -1, "3,162.0", "3.162,0"},  // below it
                    {1500, -1, "1,500.0", "1.500,0"},
                    {-1500, -1, "-1,500.0", "-1.500,0"},  // the magnitude of the absolute value
                    {120.3, -1, "120.30", "120,30"},
                    {3.2, -1, "3.200", "3,200"},    // log10 0.505: m = 1
                    {3.1, -1, "3.1000", "3,1000"},  // log10 0.491: m = 0
                    {0.5, -1, "0.5000", "0,5000"},
                    {0.2, -1, "0.20000", "0,20000"},
                    {0.000012, -1, "0.00001", "0,00001"},
                    {0, -1, "0.00", "0,00"},        // the locale's default, not the table
                    {229.43, 1, "229.4", "229,4"},  // fixed digits whatever the magnitude
                    {12, 1, "12.0", "12,0"},
                    {1234567, 2, "1,234,567.00", "1.234.567,00"},
                    {-0.04, 1, "0.0", "0,0"},  // rounds to zero: no sign
                    {NoValue, -1, "---", "---"},
                    {-NoValue, -1, "---", "---"},
                });
}

TEST(FormatCurrencyAuto, Table) {
    ExpectTable(FormatCurrencyAuto, {
                                        {0.0456, -1, "$0.04560", "0,04560\u00a0€"},
                                        {1500, -1, "$1,500.0", "1.500,0\u00a0€"},
                                        {-1500, -1, "($1,500.0)",
                                         "-1.500,0\u00a0€"},  // the locale's negative currency form
                                        {5000, -1, "$5,000", "5.000\u00a0€"},
                                        {0, -1, "$0.00", "0,00\u00a0€"},
                                        {12.345, 2, "$12.35", "12,35\u00a0€"},
                                        {NoValue, -1, "---", "---"},
                                    });
}

TEST(FormatCurrencyAuto, TheCLocaleWritesAsTheUnitedStates) {
    // These locales are what a process has when no language is set. Amounts and dates must still
    // come out in a usable form, with the dollar sign, group separators and a 12-hour clock.
    for (const QLocale& bare : {QLocale::c(), QLocale(QStringLiteral("POSIX"))}) {
        ScopedLocale pin(bare);
        EXPECT_EQ(FormatCurrencyAuto(0.00147), "$0.00147");
        EXPECT_EQ(FormatCurrencyAuto(-1500), "($1,500.0)");
        EXPECT_EQ(FormatDateTimeText(DateSerial(2024, 3, 5) + TimeSerial(15, 7, 9)),
                  "3/5/2024 3:07:09 PM");
    }
}

TEST(FormatPercentAuto, Table) {
    // The decimals are 1 - m, with m taken from the fraction and not from the percentage. For
    // 0.05, log10 is -1.30, so m = -1 and 5.00% has two decimals; for 5, m = 1 leaves none. Zero
    // has no logarithm and takes two decimals.
    ExpectTable(FormatPercentAuto, {
                                       {5, -1, "500%", "500%"},
                                       {1.2, -1, "120.0%", "120,0%"},
                                       {0.5, -1, "50.0%", "50,0%"},
                                       {0.05, -1, "5.00%", "5,00%"},
                                       {0.005, -1, "0.500%", "0,500%"},
                                       {0.0005, -1, "0.0500%", "0,0500%"},
                                       {0.00005, -1, "0.00500%", "0,00500%"},
                                       {-0.5, -1, "-50.0%", "-50,0%"},
                                       {0, -1, "0.00%", "0,00%"},
                                       {NoValue, -1, "---", "---"},
                                   });
}

TEST(FormatNumberAuto, Options) {
    ScopedLocale pin("en_US");
    // The three switches after digits are the leading zero, parentheses for negative values and
    // digit grouping. UseDefault leaves a switch to the locale; here only grouping is turned off.
    EXPECT_EQ(
        FormatNumberAuto(1500.0, -1, TriState::UseDefault, TriState::UseDefault, TriState::False),
        "1500.0");
    EXPECT_EQ(FormatNumberAuto(0.5, 1, TriState::False), ".5");
    EXPECT_EQ(FormatNumberAuto(-0.5, 1, TriState::False, TriState::True), "(.5)");
    // The American default would put a negative amount in parentheses; an explicit False brings
    // back the minus sign, placed before the currency sign.
    EXPECT_EQ(FormatCurrencyAuto(-0.5, 2, TriState::False, TriState::False), "-$.50");
    EXPECT_EQ(FormatCurrencyAuto(-1500, 0, TriState::UseDefault, TriState::True, TriState::False),
              "($1500)");
    EXPECT_EQ(FormatPercentAuto(-0.5, 0, TriState::UseDefault, TriState::True), "(50%)");
    // The default no-value text is empty; a caller's own marker counts instead of NoValue.
    EXPECT_EQ(FormatNumberAuto(NoValue), "");
    // The marker is compared by magnitude, so -1 matches a marker of 1, just as -NoValue counts as
    // no value in the tables.
    EXPECT_EQ(FormatNumberAuto(-1.0, -1, TriState::UseDefault, TriState::UseDefault,
                               TriState::UseDefault, 1.0, QStringLiteral("n/a")),
              "n/a");
    // 1E+307 is large but is not the marker, so it is written out in full: 308 digits and 102
    // separators make 410 characters.
    EXPECT_GT(FormatNumberAuto(1E+307).size(), 400);  // 308 digits and their group separators
}

// The decimals are chosen as in FormatNumberAuto, but the decimal point is fixed and there is no
// grouping, so the text is the same under each locale.
TEST(FormatNumberAutoInvariant, SameDecimalsInTheFormProgramsRead) {
    for (const char* locale : {"en_US", "de_DE", "C"}) {
        ScopedLocale pin(locale);
        // Names the locale in the message of any check that fails in this pass.
        SCOPED_TRACE(locale);
        EXPECT_EQ(FormatNumberAutoInvariant(1500), "1500.0");
        EXPECT_EQ(FormatNumberAutoInvariant(-1500), "-1500.0");
        EXPECT_EQ(FormatNumberAutoInvariant(1234567), "1234567");
        EXPECT_EQ(FormatNumberAutoInvariant(0.5), "0.5000");
        // For 0.04, m = -1 gives 5 decimals, so the value does not round to zero and keeps its
        // sign.
        EXPECT_EQ(FormatNumberAutoInvariant(-0.04), "-0.04000");
        EXPECT_EQ(FormatNumberAutoInvariant(0), "0.00");
        EXPECT_EQ(FormatNumberAutoInvariant(NoValue), "");
        EXPECT_EQ(FormatNumberAutoInvariant(NoValue, NoValue, QStringLiteral("---")), "---");
    }
}

TEST(FormatNumberAuto, ValuesAsCallersHoldThem) {
    ScopedLocale pin("de_DE");
    EXPECT_EQ(FormatNumberAuto(int16_t{12}, 0), "12");
    // A text is read by the rules of the present locale: under the German one the comma is a
    // decimal comma, and the value is 1.5.
    EXPECT_EQ(FormatNumberAuto(QStringLiteral("1,5"), 1), "1,5");
    try {
        FormatNumberAuto(QStringLiteral("watts"));
        FAIL() << "a text that is no number was formatted";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number(), ErrorNumber::TypeMismatch);
    }
    // -1 is the lowest digits value accepted; anything below it throws instead of being treated as
    // automatic.
    EXPECT_THROW(FormatNumberAuto(1.0, -2), ProgramError);
}

TEST(FormatDateTimeText, NamedFormats) {
    // The whole part of the double is the day and the fraction the time: 10:15 is 10.25 / 24,
    // about 0.427. Adding 0.5 below therefore gives 22:15 on the same day.
    const double morning = DateSerial(2024, 3, 5) + TimeSerial(10, 15, 0);
    const double midnight = DateSerial(2010, 8, 27);
    {
        // The braces end the American locale before the German one is set.
        ScopedLocale pin("en_US");
        EXPECT_EQ(FormatDateTimeText(morning), "3/5/2024 10:15:00 AM");
        EXPECT_EQ(FormatDateTimeText(midnight), "8/27/2010 12:00:00 AM");  // midnight kept
        EXPECT_EQ(FormatDateTimeText(morning + 0.5, LongTime), "10:15:00 PM");
        EXPECT_EQ(FormatDateTimeText(morning, ShortDate), "3/5/2024");
        EXPECT_EQ(FormatDateTimeText(morning, LongDate), "Tuesday, March 5, 2024");
        EXPECT_EQ(FormatDateTimeText(morning, ShortTime), "10:15 AM");
        // 0 is the default marker for dates, so it gives the no-value text, which is empty unless
        // the caller passes one.
        EXPECT_EQ(FormatDateTimeText(0), "");
        EXPECT_EQ(FormatDateTimeText(0, LongTime, 0, QStringLiteral("---")), "---");
        // A format number outside the named ones throws; it does not fall back to the default
        // format.
        EXPECT_THROW(FormatDateTimeText(morning, 5), ProgramError);
    }
    ScopedLocale pin("de_DE");
    EXPECT_EQ(FormatDateTimeText(morning), "05.03.2024 10:15:00");
    EXPECT_EQ(FormatDateTimeText(morning + 0.5, LongTime), "22:15:00");
    EXPECT_EQ(FormatDateTimeText(morning, LongDate), "Dienstag, 5. März 2024");
    EXPECT_EQ(FormatDateTimeText(morning, ShortTime), "10:15");
}

// Month and weekday names follow the locale, while AM and PM, the slash and the order of the parts
// stay as the format gives them. The code mm means minutes after an hour and the month elsewhere:
// the second row has 03 for the month and 07 for the minutes. Zeros are plain text, so the first
// row shows the full hour at 15:07:09.
TEST(FormatEx, DateCodes) {
    const double afternoon = DateSerial(2024, 3, 5) + TimeSerial(15, 7, 9);
    const struct {
        const char* format;
        const char* enUS;
        const char* deDE;
    } cases[] = {
        {"hh:00:00 AMPM", "03:00:00 PM", "03:00:00 PM"},
        {"yyyy-mm-ddThh:mm:ss.000Z", "2024-03-05T15:07:09.000Z", "2024-03-05T15:07:09.000Z"},
        {"yyyy-mm-dd", "2024-03-05", "2024-03-05"},
        {"h:mm:ss AMPM", "3:07:09 PM", "3:07:09 PM"},
        {"h:mm AMPM", "3:07 PM", "3:07 PM"},
        {"h AMPM", "3 PM", "3 PM"},
        {"ddd mmm d, yyyy", "Tue Mar 5, 2024", "Di. März 5, 2024"},
        {"mmmm yyyy", "March 2024", "März 2024"},
        {"dddd", "Tuesday", "Dienstag"},
        {"dd/mm", "05/03", "05/03"},
        {"yy m s", "yy m s", "yy m s"},  // codes the program does not use are copied
    };
    for (const bool us : {true, false}) {
        ScopedLocale pin(us ? "en_US" : "de_DE");
        for (const auto& c : cases) {
            EXPECT_EQ(FormatEx(afternoon, QString::fromLatin1(c.format)),
                      QString::fromUtf8(us ? c.enUS : c.deDE))
                << c.format;
        }
    }
}

// Hour 0 and hour 12 are both written as 12, and from 13 on 12 is subtracted. The minutes are cut
// off, not rounded: 0:59 is still 12 AM and 23:59 still 11 PM.
TEST(FormatEx, TwelveHourClockAroundMidnightAndNoon) {
    ScopedLocale pin("en_US");
    const double day = DateSerial(2024, 3, 5);
    const struct {
        int hour, minute;
        const char* text;
    } cases[] = {{0, 0, "12 AM"},  {0, 59, "12 AM"},  {1, 0, "1 AM"},  {11, 59, "11 AM"},
                 {12, 0, "12 PM"}, {12, 30, "12 PM"}, {13, 0, "1 PM"}, {23, 59, "11 PM"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatEx(day + TimeSerial(c.hour, c.minute, 0), "h AMPM"), c.text)
            << c.hour << ":" << c.minute;
    }
}

TEST(FormatEx, NoValueFollowsTheType) {
    ScopedLocale pin("en_US");
    const QString none = QStringLiteral("---");
    EXPECT_EQ(FormatEx(NoValue, "yyyy", std::nullopt, none), none);
    // For a date type the marker is 1899-12-30, the day numbered 0.
    EXPECT_EQ(FormatEx(QDate(1899, 12, 30), "yyyy", std::nullopt, none), none);
    // An integer has no marker: 0 is the date 0.
    EXPECT_EQ(FormatEx(0, "yyyy-mm-dd", std::nullopt, none), "1899-12-30");
    // A marker passed by the caller also works for an integer, and it matches although one side is
    // an int and the other a double. Without it, 45356 would be written as 2024-03-05.
    EXPECT_EQ(FormatEx(45356, "yyyy-mm-dd", QVariant(45356.0), none), none);
    // A text is first read as a date, here with the month in front as in the American form; a text
    // that is no date throws.
    EXPECT_EQ(FormatEx(QStringLiteral("3/5/2024"), "yyyy-mm-dd"), "2024-03-05");
    EXPECT_EQ(FormatEx(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), "h:mm AMPM"), "9:30 AM");
    EXPECT_THROW(FormatEx(QStringLiteral("soon"), "yyyy"), ProgramError);
}

TEST(FormatDateRelative, DayWords) {
    ScopedLocale pin("en_US");
    const double today = DateSerial(2024, 3, 5);  // a Tuesday
    // The time is set to the afternoon to show that "Today" depends on the day alone, not on the
    // exact present moment.
    ScopedClock clock(today + TimeSerial(14, 5, 0), 0);
    EXPECT_EQ(FormatDateRelative(today, "dddd", 0, {}, true), "Today");
    EXPECT_EQ(FormatDateRelative(today - 1, "ddd", 0, {}, true), "Yesterday");
    // The value equals the present moment but has a time of day, so it keeps its weekday name; the
    // words replace only dates at midnight.
    EXPECT_EQ(FormatDateRelative(today + TimeSerial(14, 5, 0), "dddd", 0, {}, true), "Tuesday");
    EXPECT_EQ(FormatDateRelative(today, "dddd", 0, {}, false), "Tuesday");
    // The words stand in for a format that is a weekday code alone. With more codes in it, the
    // date is written out as usual.
    EXPECT_EQ(FormatDateRelative(today, "ddd mmm d, yyyy", 0, {}, true), "Tue Mar 5, 2024");
    EXPECT_EQ(FormatDateRelative(today - 2, "ddd", 0, {}, true), "Sun");
    // The marker is checked before the day words, so 0 gives the caller's text.
    EXPECT_EQ(FormatDateRelative(0, "dddd", 0, QStringLiteral("never"), true), "never");
}
