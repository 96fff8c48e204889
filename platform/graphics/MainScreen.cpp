/*
 * Holds the process-wide main screen scale in an atomic, 3 until set; a zero, negative or NaN
 * scale throws std::logic_error.
 */
#include "platform/graphics/MainScreen.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace graphics {

namespace {
std::atomic<double> screenScale{3.0};
}

double mainScreenScale()
{
    return screenScale.load();
}

void setMainScreenScale(double scale)
{
    if (!(scale > 0)) {
        throw std::logic_error("setMainScreenScale: scale must be positive, got " + std::to_string(scale));
    }
    screenScale.store(scale);
}

} // namespace graphics
