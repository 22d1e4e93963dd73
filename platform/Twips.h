#pragma once

#include <QtGlobal>

#include <cstdint>

// Twips, the classic unit of window geometry: 1440 to the inch, so 15 to a device-independent
// pixel at 96 dpi. Qt's own pixels are device-independent, so the factor never changes.
namespace platform {

inline constexpr int32_t TwipsPerPixel = 15;

inline int PixelsFromTwips(int32_t twips) {
    return qRound(static_cast<double>(twips) / TwipsPerPixel);
}

inline int32_t TwipsFromPixels(int pixels) {
    return pixels * TwipsPerPixel;
}

}  // namespace platform
