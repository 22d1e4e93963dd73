#pragma once

// Marks a missing reading, an empty history slot, a mean or a sum without data, everywhere.
// Only the exact value counts; nothing near it does. Its stored text is "1E+308".
inline constexpr double NoValue = 1E+308;
