#pragma once

#include "support/DoubleArray.h"

#include <cstdint>

// Clamps, the larger of two doubles and two small array builders.
namespace modNumeric {

// Min is tested first: at or below Min gives Min, below Max gives Value, else Max.
double ClampDouble(double value, double min, double max);
float ClampSingle(float value, float min, float max);
int16_t ClampInteger(int16_t value, int16_t min, int16_t max);
int32_t ClampLong(int32_t value, int32_t min, int32_t max);

double MaxDouble(double a, double b);

// Elements 1..Count: Start, then each the previous plus Step (repeated addition).
DoubleArray LinearArray(double start, double step, int32_t count);
// Values(First)..Values(Last) as a new array 1..Last-First+1.
DoubleArray SubArray(const DoubleArray& values, int32_t first, int32_t last);

}  // namespace modNumeric
