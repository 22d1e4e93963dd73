#pragma once

#include <QMetaType>

#include <cstdint>
#include <vector>

// An array of doubles with explicit bounds, in one or two dimensions, or without storage
// (declared but never sized), as the classic runtime's arrays are. Every element access checks
// its index and raises the runtime's "Subscript out of range" instead of reading past the end.
class DoubleArray {
public:
    DoubleArray() = default;  // no storage
    DoubleArray(int32_t lower, int32_t upper, double fill = 0.0);
    static DoubleArray TwoDimensional(int32_t lower1, int32_t upper1, int32_t lower2,
                                      int32_t upper2, double fill = 0.0);

    // 0 without storage, else 1 or 2.
    int Dimensions() const { return dims_; }
    bool HasStorage() const { return dims_ > 0; }
    // Bounds of dimension 1 or 2; asking for a dimension the array does not have is out of range.
    int32_t LBound(int dimension = 1) const {
        if (dimension < 1 || dimension > dims_) OutOfRange();
        return lower_[dimension - 1];
    }
    int32_t UBound(int dimension = 1) const {
        if (dimension < 1 || dimension > dims_) OutOfRange();
        return upper_[dimension - 1];
    }
    // Number of elements in the first dimension (0 without storage).
    int32_t Count() const { return dims_ == 0 ? 0 : upper_[0] - lower_[0] + 1; }

    double& operator()(int32_t index) { return data_[Offset(index)]; }
    double operator()(int32_t index) const { return data_[Offset(index)]; }
    double& operator()(int32_t index1, int32_t index2) { return data_[Offset(index1, index2)]; }
    double operator()(int32_t index1, int32_t index2) const {
        return data_[Offset(index1, index2)];
    }

    // The elements in storage order, for loops that have checked the bounds once.
    std::vector<double>& Elements() { return data_; }
    const std::vector<double>& Elements() const { return data_; }

    bool operator==(const DoubleArray&) const = default;

private:
    [[noreturn]] static void OutOfRange();
    size_t Offset(int32_t index) const {
        if (dims_ != 1 || index < lower_[0] || index > upper_[0]) OutOfRange();
        return static_cast<size_t>(int64_t{index} - lower_[0]);
    }
    size_t Offset(int32_t index1, int32_t index2) const;

    int dims_ = 0;
    int32_t lower_[2] = {0, 0};
    int32_t upper_[2] = {-1, -1};
    std::vector<double> data_;
};

Q_DECLARE_METATYPE(DoubleArray)
