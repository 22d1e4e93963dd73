/*
 * Checks the clamp functions for four number types, the larger of two doubles and the two array
 * builders at their edges. Doubles are compared exactly, without tolerance.
 */
#include "platform/ProgramError.h"
#include "support/modNumeric.h"

#include <gtest/gtest.h>

using namespace modNumeric;

TEST(Clamp, MinIsTestedFirst) {
    EXPECT_EQ(ClampInteger(1100, 0, 1023), 1023);
    EXPECT_EQ(ClampInteger(0, 0, 1023), 0);
    EXPECT_EQ(ClampInteger(-5, 0, 1023), 0);
    EXPECT_EQ(ClampDouble(2.0, 1.0, 2.0), 2.0);
    EXPECT_EQ(ClampDouble(1.5, 1.0, 2.0), 1.5);
    EXPECT_EQ(ClampLong(5, 10, 1), 10);  // Min above Max: at or below Min gives Min
    EXPECT_EQ(ClampLong(11, 10, 1), 1);  // everything else gives Max
    EXPECT_EQ(ClampSingle(0.5f, 1.0f, 2.0f), 1.0f);
}

TEST(MaxDouble, PrefersAUnlessLess) {
    EXPECT_EQ(MaxDouble(-3, 0), 0);
    EXPECT_EQ(MaxDouble(0, 0), 0);
    EXPECT_EQ(MaxDouble(5, 1), 5);
}

TEST(Builders, LinearAndSubArray) {
    const DoubleArray linear = LinearArray(0, 0.5, 3);
    EXPECT_EQ(linear.LBound(), 1);
    EXPECT_EQ(linear(1), 0);
    EXPECT_EQ(linear(2), 0.5);
    EXPECT_EQ(linear(3), 1);
    // Repeated addition, not multiplication: 0.1 added ten times is not 1.
    EXPECT_EQ(LinearArray(0, 0.1, 11)(11),
              0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1);
    // A length of zero raises an error instead of giving an empty array.
    EXPECT_THROW(LinearArray(0, 1, 0), ProgramError);
    // Elements 55 to 59 are five, both ends included, and the result is numbered from 1 instead of
    // 55, hence the bounds 1 and 5.
    const DoubleArray sub = SubArray(DoubleArray(0, 59, 2.0), 55, 59);
    EXPECT_EQ(sub.LBound(), 1);
    EXPECT_EQ(sub.UBound(), 5);
}
