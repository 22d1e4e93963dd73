#pragma once

#include <QtGlobal>

#include <algorithm>

// Window positions and sizes are kept in twips, 1/1440 inch: 15 to the pixel at 96 dpi, the
// size of Qt's device-independent pixel.
namespace platform {

inline constexpr int TwipsPerPixel = 15;

inline double PixelsToTwips(int pixels) {
    return double(pixels) * TwipsPerPixel;
}

// Rounded to the nearest pixel; beyond Qt's largest window size counts as that size.
inline int TwipsToPixels(double twips) {
    constexpr double kLimit = 16777215.0;  // QWIDGETSIZE_MAX
    return qRound(std::clamp(twips / TwipsPerPixel, -kLimit, kLimit));
}

}  // namespace platform
