/*
 * Works out draw timing from the last drawn frame: before any frame it may draw at once, after
 * that one refresh period later.
 */
#include "platform/shell/FramePacer.h"

#include <algorithm>

namespace shell {

bool FramePacer::shouldDraw(double now, bool changed, bool workDue) const
{
    return changed && !workDue && secondsUntilFrame(now) <= 0;
}

double FramePacer::secondsUntilFrame(double now) const
{
    if (!lastFrame_) {
        return 0;
    }
    return std::max(0.0, *lastFrame_ + refreshSeconds_ - now);
}

} // namespace shell
