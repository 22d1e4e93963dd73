/*
 * Builds arrays with explicit bounds and maps a checked index pair to a position in one flat
 * vector; a bad bound or index throws through OutOfRange.
 */
#include "DoubleArray.h"

#include "platform/ProgramError.h"

void DoubleArray::OutOfRange() {
    throw ProgramError::SubscriptOutOfRange(QStringLiteral("DoubleArray"));
}

DoubleArray::DoubleArray(int32_t lower, int32_t upper, double fill) : dims_(1) {
    // An upper bound one below the lower is accepted: 5 to 4 gives an array with storage but no
    // elements.
    if (upper < lower - 1) OutOfRange();
    lower_[0] = lower;
    upper_[0] = upper;
    data_.assign(static_cast<size_t>(int64_t{upper} - lower + 1), fill);
}

DoubleArray DoubleArray::TwoDimensional(int32_t lower1, int32_t upper1, int32_t lower2,
                                        int32_t upper2, double fill) {
    if (upper1 < lower1 - 1 || upper2 < lower2 - 1) OutOfRange();
    DoubleArray array;
    array.dims_ = 2;
    array.lower_[0] = lower1;
    array.upper_[0] = upper1;
    array.lower_[1] = lower2;
    array.upper_[1] = upper2;
    array.data_.assign(
        static_cast<size_t>((int64_t{upper1} - lower1 + 1) * (int64_t{upper2} - lower2 + 1)), fill);
    return array;
}

size_t DoubleArray::Offset(int32_t index1, int32_t index2) const {
    if (dims_ != 2 || index1 < lower_[0] || index1 > upper_[0] || index2 < lower_[1] ||
        index2 > upper_[1])
        OutOfRange();
    // The second index varies fastest: with bounds 1 to 2 and 0 to 3, width is 4 and (2, 1) lands
    // at 1 * 4 + 1 = 5.
    const int64_t width = int64_t{upper_[1]} - lower_[1] + 1;
    return static_cast<size_t>((int64_t{index1} - lower_[0]) * width +
                               (int64_t{index2} - lower_[1]));
}
