/*
 * Runs the array helpers on small arrays and compares the results with expected ones built by Of,
 * which can start at a lower bound other than 0. Two inputs recur throughout: NoValue, the marker
 * for an element that has no number, and a DoubleArray without storage. The join and split tests
 * also hold the text form fixed under a German locale, so that joined text splits back into an
 * equal array.
 */
#include "platform/ProgramError.h"
#include "support/modArray.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace modArray;

namespace {
// The upper bound is inclusive, hence the - 1: three values from lower 1 take the indexes 1 to 3.
// Elements are addressed by those bounds, so i starts at lower and not at 0.
DoubleArray Of(std::initializer_list<double> values, int32_t lower = 0) {
    DoubleArray a(lower, lower + static_cast<int32_t>(values.size()) - 1);
    int32_t i = lower;
    for (double v : values) a(i++) = v;
    return a;
}
}  // namespace

TEST(ArrayAverageSum, SkipNoValueOnly) {
    // The marker is left out of the total and of the count: (2 + 4) / 2 = 3, not 6 / 3 = 2.
    EXPECT_EQ(ArrayAverage(Of({NoValue, 2, 4})), 3);
    EXPECT_EQ(ArraySum(Of({NoValue, 2, 4})), 6);
    // Nothing but markers gives the marker back, while an array without storage gives 0.
    EXPECT_EQ(ArrayAverage(Of({NoValue, NoValue})), NoValue);
    EXPECT_EQ(ArraySum(Of({NoValue, NoValue})), NoValue);
    EXPECT_EQ(ArrayAverage(DoubleArray()), 0);
    EXPECT_EQ(ArraySum(DoubleArray()), 0);
    // These are real values just under the marker. Their sum, about 1.33E+308, lies above NoValue
    // but still within the range of a double, so it must not be taken for the marker.
    EXPECT_EQ(ArrayAverage(Of({9.99E+307, 9.99E+307 / 3})), (9.99E+307 + 9.99E+307 / 3) / 2);
}

TEST(ArrayAverageSum, OverflowGivesZeroMeanAndPartialSum) {
    // Twice 0.9E308 is 1.8E308, beyond the largest double of about 1.797E308. The mean then
    // becomes 0, while the sum keeps what it had before the element that overflowed.
    EXPECT_EQ(ArrayAverage(Of({1E308 * 0.9, 1E308 * 0.9, 1})), 0);
    EXPECT_EQ(ArraySum(Of({5, 1E308 * 0.9, 1E308 * 0.9})), 5 + 1E308 * 0.9);
}

TEST(ArrayFillScale, OneAndTwoDimensions) {
    DoubleArray a = Of({1, 2, 3});
    ArrayFill(a, 7);
    EXPECT_EQ(a, Of({7, 7, 7}));
    // The arguments are lower and upper bound of the first dimension, then of the second: 1 to 2
    // by 0 to 2. Scaling keeps these bounds.
    DoubleArray grid = DoubleArray::TwoDimensional(1, 2, 0, 2);
    ArrayFill(grid, NoValue);
    grid(2, 1) = 4;
    const DoubleArray scaled = ArrayScale(grid, 0.5);
    EXPECT_EQ(scaled.LBound(1), 1);
    EXPECT_EQ(scaled.UBound(2), 2);
    EXPECT_EQ(scaled(2, 1), 2);
    // A marker stays as it is; halved it would be 5E+307 and pass for a real value.
    EXPECT_EQ(scaled(1, 0), NoValue);
    DoubleArray none;
    // Filling an array without storage does nothing and allocates nothing.
    ArrayFill(none, 1);
    EXPECT_FALSE(none.HasStorage());
}

TEST(ArrayShift, TableOfCounts) {
    const struct {
        int32_t count;
        DoubleArray expected;
    } cases[] = {{0, Of({1, 2, 3, 4})},
                 {1, Of({2, 3, 4, 9})},
                 {3, Of({4, 9, 9, 9})},
                 {4, Of({9, 9, 9, 9})},
                 {60, Of({9, 9, 9, 9})}};
    for (const auto& c : cases) {
        // The shift works in place, so each case needs a fresh array. Count 3 moves the 4 to the
        // front and fills the three freed places with 9; a count beyond the length fills them all.
        DoubleArray a = Of({1, 2, 3, 4});
        ShiftArrayLeft(a, c.count, 9);
        EXPECT_EQ(a, c.expected) << c.count;
    }
    DoubleArray a = Of({1});
    EXPECT_THROW(ShiftArrayLeft(a, -1, 0), ProgramError);
}

TEST(ArrayJoin, StoredNumberTexts) {
    EXPECT_EQ(ArrayJoin(Of({0.5, 120, NoValue}), ","), "0.5,120,1E+308");
    EXPECT_EQ(ArrayJoin(Of({0.0645161290322581}), ","), "0.0645161290322581");
    // Negative zero loses its sign, and a number is written with at most 15 significant digits.
    EXPECT_EQ(ArrayJoin(Of({-0.0, 1E-05, 123456789012345678.0}), ","),
              "0,1E-05,1.23456789012346E+17");
    // A variant that holds a plain number is no array and joins to an empty text.
    EXPECT_EQ(ArrayJoin(QVariant(3.0), ","), "");
    EXPECT_EQ(ArrayJoin(QVariant::fromValue(Of({1, 2})), ";"), "1;2");
    QString sixty;
    for (int i = 0; i < 60; ++i) sixty += i ? ",1E+308" : "1E+308";
    EXPECT_EQ(ArrayJoin(DoubleArray(0, 59, NoValue), ","), sixty);
}

TEST(ArrayJoin, IndependentOfTheLocale) {
    // German writes a decimal comma, which would be mistaken for the separator.
    const ScopedLocale german("de_DE");
    const DoubleArray history = Of({100.038030560272, 0.5, -1.25E-05, NoValue});
    const QString text = ArrayJoin(history, ",");
    EXPECT_EQ(text, "100.038030560272,0.5,-1.25E-05,1E+308");
    EXPECT_EQ(ArraySplit(text, ",", vbDouble, false), history);
    // A piece is read in the stored form alone, never in the locale's.
    EXPECT_EQ(ArraySplit("0,5", ";", vbDouble, false), Of({0}));
    // In German 1.000 is a thousand; here the point is a decimal point, so the piece is 1.
    EXPECT_EQ(ArraySplit("1.000;2", ";", vbDouble, false), Of({1, 2}));
}

TEST(ArraySplit, PiecesBoundsAndFailures) {
    EXPECT_FALSE(ArraySplit("", ",", vbDouble, false).HasStorage());
    // A type code other than vbDouble gives an array without storage, just as an empty text does.
    EXPECT_FALSE(ArraySplit("1,2", ",", 8, false).HasStorage());
    EXPECT_EQ(ArraySplit("1,,2", ",", vbDouble, false), Of({1, 0, 2}));
    // The last argument makes the result start at 1. A piece that is no number counts as 0, as an
    // empty piece does.
    EXPECT_EQ(ArraySplit("1,x,2", ",", vbDouble, true), Of({1, 0, 2}, 1));
    const DoubleArray one = ArraySplit("1E+308", ",", vbDouble, false);
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one(0), NoValue);
    EXPECT_EQ(ArraySplit("1,000", ",", vbDouble, false), Of({1, 0}));
}

TEST(ArrayDimensions, ValuesAndArrays) {
    EXPECT_EQ(ArrayDimensions(QVariant(1)), 0);
    EXPECT_EQ(ArrayDimensions(QVariant::fromValue(DoubleArray())), 0);
    EXPECT_EQ(ArrayDimensions(QVariant::fromValue(Of({1}))), 1);
    EXPECT_EQ(ArrayDimensions(DoubleArray::TwoDimensional(0, 1, 0, 1)), 2);
}

TEST(ArraySlice, BoundsAndErrors) {
    DoubleArray sixty(0, 59);
    for (int i = 0; i < 60; ++i) sixty(i) = i;
    const DoubleArray slice = ArraySlice(sixty, 55, 59, false);
    // The result is renumbered from 0, or from 1 with the flag set; the source indexes 55 to 59
    // are not kept.
    EXPECT_EQ(slice, Of({55, 56, 57, 58, 59}));
    EXPECT_EQ(ArraySlice(sixty, 55, 59, true), Of({55, 56, 57, 58, 59}, 1));
    // Both ends must lie within the source and the start may not exceed the end, otherwise the
    // slice throws.
    EXPECT_THROW(ArraySlice(sixty, 55, 60, false), ProgramError);
    EXPECT_THROW(ArraySlice(sixty, 5, 4, false), ProgramError);
    EXPECT_THROW(ArraySlice(DoubleArray(), 0, 0, false), ProgramError);
    EXPECT_THROW(sixty(60), ProgramError);
}
