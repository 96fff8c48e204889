#pragma once

#include "platform/graphics/Bitmap.h"

#include <memory>

namespace benchsupport {

// The least work a frame of the window could be, timed in the same run as what is compared with it: at
// 390 x 844 points and scale 3, the frame filled black and one full-screen 1170 x 2532 image painted
// over it at alpha 0.5, with Cairo alone.
class AnchorFrame {
public:
    AnchorFrame();

    void paint();

    // The anchor's time in this run: the median of a quarter of a second of frames, after a few that bring
    // it into the caches and the processor up to speed.
    static double medianSeconds();

private:
    std::shared_ptr<graphics::Bitmap> frame_;
    std::shared_ptr<graphics::Bitmap> image_;
};

} // namespace benchsupport
