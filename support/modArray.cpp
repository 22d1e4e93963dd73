/*
 * Sums, averages, scales, shifts and slices arrays of doubles, and turns them into delimited text
 * and back. Accumulate makes the pass that ArrayAverage and ArraySum share, and each of those
 * decides what an overflow or an empty count means to its caller. ArrayJoin and ArraySplit are
 * counterparts that both use StoredText's stored number form, so the text does not depend on the
 * user's locale.
 */
#include "modArray.h"

#include "platform/ProgramError.h"
#include "support/StoredText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace modArray {
namespace {

struct Accumulated {
    double sum = 0.0;
    int32_t count = 0;
    bool overflowed = false;
};

Accumulated Accumulate(const DoubleArray& values) {
    Accumulated result;
    // The count stays 0 here, so for a two-dimensional array the mean and the sum both come out as
    // NoValue.
    if (values.Dimensions() != 1) return result;
    const std::vector<double>& elements = values.Elements();
    for (const double v : elements) {
        if (v == NoValue) continue;
        result.sum += v;
        ++result.count;
    }
    // Once a sum turns infinite or NaN it cannot become finite again, so a finite total proves
    // that no addition overflowed and one pass is enough.
    if (std::isfinite(result.sum)) return result;
    // An addition overflowed (or an element was infinite): walk again to find where, so the
    // sum so far is what the caller gets.
    result = {};
    for (const double v : elements) {
        if (v == NoValue) continue;
        const double next = result.sum + v;
        // With the elements 1E+308 and 1E+308 the second addition gives infinity from a finite
        // element, so the result is sum 1E+308, count 1, overflowed.
        if (std::isinf(next) && !std::isinf(v)) {
            result.overflowed = true;
            return result;
        }
        result.sum = next;
        ++result.count;
    }
    return result;
}

}  // namespace

double ArrayAverage(const DoubleArray& values) {
    if (!values.HasStorage()) return 0.0;
    const Accumulated a = Accumulate(values);
    if (a.overflowed) return 0.0;
    return a.count == 0 ? NoValue : a.sum / a.count;
}

double ArraySum(const DoubleArray& values) {
    if (!values.HasStorage()) return 0.0;
    const Accumulated a = Accumulate(values);
    if (a.overflowed) return a.sum;
    return a.count == 0 ? NoValue : a.sum;
}

void ArrayFill(DoubleArray& values, double value) {
    std::fill(values.Elements().begin(), values.Elements().end(), value);
}

DoubleArray ArrayScale(const DoubleArray& values, double factor) {
    DoubleArray result = values;
    for (double& v : result.Elements()) {
        // The marker is an ordinary double value; multiplied, it could no longer be recognised and
        // later sums would count it.
        if (v != NoValue) v *= factor;
    }
    return result;
}

QString ArrayJoin(const DoubleArray& values, const QString& delimiter) {
    if (!values.HasStorage()) return {};
    QString text;
    const int32_t lower = values.LBound(1);
    const int32_t upper = values.UBound(1);
    for (int32_t i = lower; i <= upper; ++i) {
        // Two-dimensional arrays are joined along their first column, as the first dimension.
        const double v = values.Dimensions() == 1 ? values(i) : values(i, values.LBound(2));
        text += StoredText::FormatNumber(v);
        text += delimiter;
    }
    // The loop leaves a delimiter after the last element too: 1 and 2.5 with ";" build "1;2.5;",
    // which is cut to "1;2.5".
    if (text.size() > delimiter.size()) text.chop(delimiter.size());
    return text;
}

QString ArrayJoin(const QVariant& values, const QString& delimiter) {
    if (values.metaType() != QMetaType::fromType<DoubleArray>()) return {};
    return ArrayJoin(values.value<DoubleArray>(), delimiter);
}

DoubleArray ArraySplit(const QString& text, const QString& delimiter, int varType, bool oneBased) {
    if (text.isEmpty() || varType != vbDouble) return {};
    // Empty pieces are kept so that the later ones keep their places: "1;;3" gives three elements
    // with 0 in the middle. An empty delimiter makes the whole text one piece.
    const QStringList pieces =
        delimiter.isEmpty() ? QStringList{text} : text.split(delimiter, Qt::KeepEmptyParts);
    const auto n = static_cast<int32_t>(pieces.size());
    const int32_t lower = oneBased ? 1 : 0;
    DoubleArray result(lower, lower + n - 1);
    for (int32_t k = 0; k < n; ++k) {
        bool ok = false;
        // Never the locale's form: under a decimal comma "0,5" is two pieces of a list.
        const double v = StoredText::ParseStoredNumber(pieces[k], &ok);
        if (ok) result(lower + k) = v;
    }
    return result;
}

int ArrayDimensions(const DoubleArray& values) {
    return values.Dimensions();
}

int ArrayDimensions(const QVariant& values) {
    if (values.metaType() != QMetaType::fromType<DoubleArray>()) return 0;
    return values.value<DoubleArray>().Dimensions();
}

void ShiftArrayLeft(DoubleArray& values, int32_t count, double fill) {
    if (count < 0) throw ProgramError::SubscriptOutOfRange(QStringLiteral("ShiftArrayLeft"));
    auto& e = values.Elements();
    // A count beyond the size is cut to the size, so the whole array is filled. For 1, 2, 3, 4
    // with count 1 and fill 0, three elements are kept and the result is 2, 3, 4, 0.
    const size_t shift = std::min<size_t>(static_cast<size_t>(count), e.size());
    const size_t kept = e.size() - shift;
    // Source and destination overlap whenever the shift is smaller than the part kept, which
    // memmove allows and memcpy does not.
    if (kept > 0) std::memmove(e.data(), e.data() + shift, kept * sizeof(double));
    std::fill(e.begin() + static_cast<std::ptrdiff_t>(kept), e.end(), fill);
}

DoubleArray ArraySlice(const DoubleArray& values, int32_t first, int32_t last, bool oneBased) {
    // The dimension test stands first so that the bounds are asked only of a one-dimensional
    // array.
    if (values.Dimensions() != 1 || last < first || first < values.LBound() ||
        last > values.UBound())
        throw ProgramError::SubscriptOutOfRange(QStringLiteral("ArraySlice"));
    const int32_t lower = oneBased ? 1 : 0;
    DoubleArray result(lower, lower + (last - first));
    // A slice from 2 to 4 with oneBased has bounds 1..3, and source element 3 lands at 1 + (3 - 2)
    // = 2.
    for (int32_t i = first; i <= last; ++i) result(lower + (i - first)) = values(i);
    return result;
}

}  // namespace modArray
