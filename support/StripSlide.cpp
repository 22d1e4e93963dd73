/*
 * Chooses the direction once from the strip's starting edge, so the last move may pass the target
 * by less than one step; step must be positive.
 */
#include "support/StripSlide.h"

#include "platform/ElasticPanel.h"

namespace StripSlide {

void SlideTo(platform::ElasticPanel& strip, int32_t target, int32_t step) {
    if (strip.Left() < target) {
        while (strip.Left() < target) {
            strip.SetLeft(strip.Left() + step);
            strip.repaint();
        }
    } else {
        while (strip.Left() > target) {
            strip.SetLeft(strip.Left() - step);
            strip.repaint();
        }
    }
}

}  // namespace StripSlide
