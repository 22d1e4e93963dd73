/*
 * Checks how values are written as stored text and how that text is read back as dates, numbers,
 * integers and booleans. Writing gives the same text under each tested locale. Reading accepts the
 * stored form under either locale and also the pinned locale's own form. Success is reported
 * through an ok flag, and several tests preset it to the wrong answer so that a reader which
 * leaves it untouched is caught.
 */
#include "support/StoredText.h"

#include "platform/OleDate.h"
#include "support/RegionalSettings.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::DateSerial;
using platform::TimeSerial;

namespace {

// One second as a fraction of a day, the unit of date values; used to build times that fall
// between whole seconds.
constexpr double kSecond = 1.0 / 86400.0;

// Adds the time of day in whole milliseconds and converts back, instead of adding day fractions.
// This matters before day zero, 1899-12-30: in the OLE form 1899-12-29 06:00 is -1.25, day -1 with
// the fraction counted away from zero, where plain addition would give -0.75.
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::FromMilliseconds(platform::ToMilliseconds(DateSerial(y, mo, d)) +
                                      (int64_t{h} * 3600 + mi * 60 + s) * 1000);
}

// The written forms do not depend on the locale: each case is checked under both.
class StoredTextLocales : public testing::TestWithParam<const char*> {
protected:
    // As a member it is made before the test body and destroyed after it, so the whole body runs
    // under the parameter's locale.
    ScopedLocale locale_{GetParam()};
};

TEST_P(StoredTextLocales, ValuesAreWrittenInTheStoredForms) {
    struct Case {
        QVariant value;
        const char* text;
    };
    // Dates go in wrapped as OleDateTime, since a bare double such as 0.5 is written as a number.
    // A date at midnight is written without its time, and a time on day zero without its day, so
    // 0.0 gives "00:00:00". The last dated case rounds up to midnight and therefore loses its time
    // part. The smallest 32-bit integer is spelled as a subtraction because 2147483648 does not
    // fit an int.
    const Case cases[] = {
        {QStringLiteral("as given, 1,5"), "as given, 1,5"},
        {true, "True"},
        {false, "False"},
        {0.5, "0.5"},
        {1234567.25, "1234567.25"},
        {1E+308, "1E+308"},
        {QVariant::fromValue<qint16>(-12), "-12"},
        {QVariant::fromValue<qint32>(-2147483647 - 1), "-2147483648"},
        {QVariant::fromValue(OleDateTime{DateSerial(2010, 3, 1)}), "2010-03-01"},
        {QVariant::fromValue(OleDateTime{0.0}), "00:00:00"},
        {QVariant::fromValue(OleDateTime{0.75}), "18:00:00"},
        {QVariant::fromValue(OleDateTime{At(2024, 3, 5, 10, 15, 0)}), "2024-03-05 10:15:00"},
        {QVariant::fromValue(OleDateTime{At(1899, 12, 29, 6, 0, 0)}), "1899-12-29 06:00:00"},
        {QVariant::fromValue(OleDateTime{At(1492, 10, 12, 23, 59, 59)}), "1492-10-12 23:59:59"},
        // Rounded to the second, across midnight too.
        {QVariant::fromValue(OleDateTime{At(2024, 3, 5, 10, 14, 59) + 0.6 * kSecond}),
         "2024-03-05 10:15:00"},
        {QVariant::fromValue(OleDateTime{At(2024, 3, 5, 23, 59, 59) + 0.5 * kSecond}),
         "2024-03-06"},
        {QVariant(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredText::FormatValue(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST_P(StoredTextLocales, StoredFormsReadBackExactly) {
    // The dates run from year 100 to year 9999 and lie on both sides of day zero, below which date
    // values are negative. The comparison has no tolerance: reading must give the very double that
    // was written.
    for (double date : {At(2024, 3, 5, 10, 15, 0), At(2010, 3, 1), 0.0, TimeSerial(13, 5, 7),
                        At(1899, 12, 29, 6, 0, 0), At(100, 1, 1, 0, 0, 1),
                        At(1700, 6, 30, 12, 0, 0), At(9999, 12, 31, 23, 59, 59)}) {
        bool ok = false;
        const QString text = StoredText::FormatDate(date);
        EXPECT_EQ(StoredText::ParseDate(text, &ok), date) << text.toStdString();
        EXPECT_TRUE(ok);
    }
    bool ok = false;
    EXPECT_EQ(StoredText::ParseNumber(QStringLiteral("1E+308"), &ok), 1E+308);
    EXPECT_EQ(StoredText::ParseNumber(QStringLiteral("0.5"), &ok), 0.5);
    EXPECT_TRUE(ok);
}

// Runs each TEST_P above once per locale, one with a decimal point and one with a decimal comma,
// so a writer that used the locale's symbol would fail under de_DE.
INSTANTIATE_TEST_SUITE_P(Locales, StoredTextLocales, testing::Values("en_US", "de_DE"));

// The stored forms are read without a locale; what that reader takes, and the value it gives,
// is what the C locale's own reader gives.
TEST(StoredText, StoredFormsReadAsTheCLocaleReadsThem) {
    ScopedLocale pin("de_DE");  // a locale that would read "1.5" otherwise
    // Among these are the smallest normal double, more digits than a double can hold, and broken
    // signs, exponents and points. Because values are compared exactly, a difference in the last
    // bit of rounding would show.
    for (const char* text : {"0",
                             "-0",
                             "0.5",
                             "-12",
                             "+7",
                             "1234567.25",
                             "1E+308",
                             "1e-05",
                             "2.2250738585072014E-308",
                             ".5",
                             "5.",
                             "123456789012345678",
                             "0.1000000000000000055511151231257827",
                             "+-1",
                             "1e",
                             "--1",
                             "1.2.3",
                             "1e+",
                             "e5",
                             "."}) {
        bool cOk = false;
        const double c = QLocale::c().toDouble(QString::fromLatin1(text), &cOk);
        bool ok = false;
        const double value = StoredText::ParseNumber(QString::fromLatin1(text), &ok);
        EXPECT_EQ(ok, cOk) << text;
        // If only one reader accepted the text, the check above has already failed and there are
        // no two values to compare.
        if (ok && cOk) {
            EXPECT_EQ(value, c) << text;
        }
    }
    const struct {
        const char* text;
        double date;  // NAN: no date
    } dates[] = {
        {"2024-03-05 10:15:00", At(2024, 3, 5, 10, 15, 0)},
        {"2024-02-29", At(2024, 2, 29)},
        {"23:59:59", TimeSerial(23, 59, 59)},
        {"2023-02-29", NAN},
        {"2024-13-01", NAN},
        {"2024-03-05 24:00:00", NAN},
        {"2024-03-05T10:15:00", NAN},
        {"25:00:00", NAN},
    };
    for (const auto& d : dates) {
        bool ok = false;
        const double date = StoredText::ParseDate(QString::fromLatin1(d.text), &ok);
        // NAN marks a text that must be refused. It has to be asked for with isnan, as it equals
        // nothing.
        EXPECT_EQ(ok, !std::isnan(d.date)) << d.text;
        if (ok) {
            EXPECT_EQ(date, d.date) << d.text;
        }
    }
}

struct DateCase {
    const char* locale;
    const char* text;
    double expected;  // NAN: the text is no date
};

TEST(StoredText, DatesInTheLocaleFormAreReadSecond) {
    // The same text may be a date in one locale and none in the other: "05.03.2024" is 5 March
    // under de_DE and is refused under en_US, not read with day and month swapped. The stored form
    // is taken under both. Impossible days such as 30 February are refused, not carried over into
    // March.
    const DateCase cases[] = {
        {"en_US", "3/5/2024 10:15:00 AM", At(2024, 3, 5, 10, 15, 0)},
        {"en_US", "3/5/2024", At(2024, 3, 5)},
        {"en_US", "10:15:00 PM", TimeSerial(22, 15, 0)},
        {"en_US", "2024-03-05 10:15:00", At(2024, 3, 5, 10, 15, 0)},
        {"de_DE", "05.03.2024 10:15:00", At(2024, 3, 5, 10, 15, 0)},
        {"de_DE", "05.03.2024", At(2024, 3, 5)},
        {"de_DE", "2024-03-05", At(2024, 3, 5)},
        // A local time that a daylight-saving change skips is still a time of that day.
        {"en_US", "2024-03-10 02:30:00", At(2024, 3, 10, 2, 30, 0)},
        {"en_US", "2024-02-30", NAN},
        {"en_US", "05.03.2024", NAN},
        {"de_DE", "3/5/2024", NAN},
        {"en_US", "10:15", NAN},
        {"en_US", "", NAN},
        {"en_US", "0050-01-01", NAN},  // before the date type's first year
    };
    for (const DateCase& c : cases) {
        ScopedLocale locale(c.locale);
        // Starts as true, so a refused text passes only if the reader itself clears the flag.
        bool ok = true;
        const double date = StoredText::ParseDate(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, !std::isnan(c.expected)) << c.locale << " " << c.text;
        if (ok) {
            EXPECT_EQ(date, c.expected) << c.locale << " " << c.text;
        }
    }
}

struct NumberCase {
    const char* locale;
    const char* text;
    bool ok;
    // Compared on failure too: a refused text must give 0.
    double number;
};

TEST(StoredText, NumbersRefuseGroupingInBothForms) {
    // "1,125" is 1.125 under de_DE, but under en_US the comma could only be grouping, and reading
    // 1125 would be a thousandfold error, so it is refused. "1.000,5" is refused although German
    // writes thousands that way. The stored "0.5" stays readable under de_DE, and blanks around a
    // number are ignored.
    const NumberCase cases[] = {
        {"de_DE", "0.5", true, 0.5},     {"de_DE", "0,5", true, 0.5},
        {"de_DE", "1,125", true, 1.125}, {"de_DE", "1.000,5", false, 0},
        {"en_US", "1,125", false, 0},    {"en_US", " -2.5E-3 ", true, -0.0025},
        {"en_US", "abc", false, 0},      {"en_US", "", false, 0},
    };
    for (const NumberCase& c : cases) {
        ScopedLocale locale(c.locale);
        // Starts as the wrong answer, so the reader has to set the flag in both directions.
        bool ok = !c.ok;
        EXPECT_EQ(StoredText::ParseNumber(QString::fromUtf8(c.text), &ok), c.number)
            << c.locale << " " << c.text;
        EXPECT_EQ(ok, c.ok) << c.locale << " " << c.text;
    }
}

// A stored number that is not finite converts to nothing, in either form; the no-value
// marker is a number.
TEST(StoredText, NumbersThatAreNotFiniteDoNotConvert) {
    for (const char* locale : {"en_US", "de_DE"}) {
        ScopedLocale pin(locale);
        // The last two overflow: the largest double is about 1.8E+308, so 1E+309 could only become
        // an infinity.
        for (const char* text : {"NaN", "nan", "NAN", "inf", "-inf", "INF", "1E+309", "-1e400"}) {
            bool ok = true;
            EXPECT_EQ(StoredText::ParseNumber(QString::fromUtf8(text), &ok), 0) << text;
            EXPECT_FALSE(ok) << locale << " " << text;
            // The number check should have left the flag false; without this reset the boolean
            // check would pass on that old value.
            ok = true;
            StoredText::ParseBoolean(QString::fromUtf8(text), &ok);
            EXPECT_FALSE(ok) << locale << " " << text;
        }
        bool ok = false;
        EXPECT_EQ(StoredText::ParseNumber(QStringLiteral("1E+308"), &ok), 1E+308);
        EXPECT_TRUE(ok);
    }
}

TEST(StoredText, IntegersRoundHalfToEvenAndFailOutsideTheirRange) {
    ScopedLocale locale("de_DE");
    struct Case {
        const char* text;
        bool ok16;
        int16_t value16;
        bool ok32;
        int32_t value32;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3,5 gives 4. The range applies to the
    // rounded value: 32767.5 becomes 32768 and no longer fits 16 bits, while -32768.5 becomes
    // -32768 and does. Likewise 2147483647.5 becomes 2147483648, one too many for 32 bits. A
    // failed conversion gives 0.
    const Case cases[] = {
        {"2.5", true, 2, true, 2},
        {"3,5", true, 4, true, 4},
        {"-2.5", true, -2, true, -2},
        {"32767.5", false, 0, true, 32768},
        {"-32768.5", true, -32768, true, -32768},
        {"2147483647", false, 0, true, 2147483647},
        {"2147483647.5", false, 0, false, 0},
        {"1E+308", false, 0, false, 0},
        {"12abc", false, 0, false, 0},
        {"", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        bool ok16 = !c.ok16;
        bool ok32 = !c.ok32;
        EXPECT_EQ(StoredText::ParseInteger(QString::fromUtf8(c.text), &ok16), c.value16) << c.text;
        EXPECT_EQ(ok16, c.ok16) << c.text;
        EXPECT_EQ(StoredText::ParseLong(QString::fromUtf8(c.text), &ok32), c.value32) << c.text;
        EXPECT_EQ(ok32, c.ok32) << c.text;
    }
}

TEST(StoredText, BooleansAreTrueFalseOrANumber) {
    ScopedLocale locale("de_DE");
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // The words count in any case; otherwise a number is true unless it is zero. "0,5" must be
    // true, so the number may not be rounded to an integer first: half to even would make it 0. A
    // refused text gives false.
    for (const Case& c :
         {Case{"True", true, true}, Case{"false", true, false}, Case{"TRUE", true, true},
          Case{"0", true, false}, Case{"-1", true, true}, Case{"0,5", true, true},
          Case{"yes", false, false}, Case{"", false, false}}) {
        bool ok = !c.ok;
        EXPECT_EQ(StoredText::ParseBoolean(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

}  // namespace
