#pragma once

#include "support/DoubleArray.h"
#include "support/NoValue.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// Helpers over arrays of doubles that skip NoValue where a mean or a sum is formed, and the
// array text in which the meters' history is stored.
namespace modArray {

// Mean of the elements that are not NoValue; NoValue when there are none; 0 without storage
// (and when an addition overflows).
double ArrayAverage(const DoubleArray& values);
// Sum of the elements that are not NoValue; NoValue when there are none; 0 without storage
// (the sum so far when an addition overflows).
double ArraySum(const DoubleArray& values);

// Sets every element, in one or two dimensions; an array without storage stays as it is.
void ArrayFill(DoubleArray& values, double value);
// A new array of the same shape: NoValue stays NoValue, everything else times Factor.
DoubleArray ArrayScale(const DoubleArray& values, double factor);

// The elements of the first dimension as stored number texts joined by Delimiter; the empty
// text for a value that is not an array.
QString ArrayJoin(const DoubleArray& values, const QString& delimiter);
QString ArrayJoin(const QVariant& values, const QString& delimiter);

inline constexpr int vbDouble = 5;
// The pieces of Text as doubles, bounds 0..n-1 or 1..n; an array without storage when Text
// is empty or VarType is not vbDouble. A piece that is no number leaves its element 0.
DoubleArray ArraySplit(const QString& text, const QString& delimiter, int varType, bool oneBased);

int ArrayDimensions(const DoubleArray& values);
int ArrayDimensions(const QVariant& values);

// Moves every element Count places towards the lower bound, filling the top Count places.
void ShiftArrayLeft(DoubleArray& values, int32_t count, double fill);

// Values(First)..Values(Last), bounds 0..Last-First or 1..Last-First+1.
DoubleArray ArraySlice(const DoubleArray& values, int32_t first, int32_t last, bool oneBased);

}  // namespace modArray
