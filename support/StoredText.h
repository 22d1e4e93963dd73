#pragma once

#include <QString>

// The locale-independent text forms in which values are stored, so that a change of the
// user's regional settings never changes what a stored value means. Readers take the stored
// form first and the user's locale form second, for values written by older versions.
namespace StoredText {

// At most 15 significant digits, "." as the decimal symbol, no grouping, exponent form for
// very large or very small magnitudes: 0.5, 120, 1E+308, 1E-05.
QString FormatNumber(double value);

// The stored form, else the locale's form (without group separators); ok tells which.
double ParseNumber(const QString& text, bool* ok);

}  // namespace StoredText
