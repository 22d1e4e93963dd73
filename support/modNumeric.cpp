/*
 * Keeps values within bounds through one template behind four typed wrappers, picks the larger of
 * two doubles and builds arrays of doubles counted from 1.
 */
#include "modNumeric.h"

#include "platform/ProgramError.h"
#include "support/modArray.h"

namespace modNumeric {
namespace {
// Nothing checks that min <= max: with min 10 and max 0, 5 gives 10 but 12 gives 0. A NaN value
// fails both comparisons and comes out as max.
template <typename T>
T Clamp(T value, T min, T max) {
    if (value <= min) return min;
    if (value < max) return value;
    return max;
}
}  // namespace

double ClampDouble(double value, double min, double max) {
    return Clamp(value, min, max);
}
float ClampSingle(float value, float min, float max) {
    return Clamp(value, min, max);
}
int16_t ClampInteger(int16_t value, int16_t min, int16_t max) {
    return Clamp(value, min, max);
}
int32_t ClampLong(int32_t value, int32_t min, int32_t max) {
    return Clamp(value, min, max);
}

// When either argument is NaN the comparison is false and a is returned.
double MaxDouble(double a, double b) {
    return a < b ? b : a;
}

DoubleArray LinearArray(double start, double step, int32_t count) {
    if (count < 1) throw ProgramError::SubscriptOutOfRange(QStringLiteral("LinearArray"));
    DoubleArray result(1, count);
    double value = start;
    for (int32_t i = 1; i <= count; ++i) {
        result(i) = value;
        value += step;
    }
    return result;
}

DoubleArray SubArray(const DoubleArray& values, int32_t first, int32_t last) {
    return modArray::ArraySlice(values, first, last, true);
}

}  // namespace modNumeric
