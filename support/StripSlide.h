#pragma once

#include <cstdint>

namespace platform {
class ElasticPanel;
}

// The slide of a strip of pages behind its window (the main window's pages, the calibration
// wizard's steps): the strip's left edge moves by Step twips at a time towards Target and the
// strip is repainted after every move, until it is no longer on the far side of Target. No
// other event is handled meanwhile.
namespace StripSlide {

void SlideTo(platform::ElasticPanel& strip, int32_t target, int32_t step);

}  // namespace StripSlide
