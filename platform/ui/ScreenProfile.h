#pragma once

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

namespace ui {

// The device the application believes it runs on: the screen's size in points, its scale, and
// whether it is a tablet (where some sheets show as popovers). The phone is the default.
struct ScreenProfile {
    std::string name;
    graphics::Size size;
    double scale = 1;
    bool isTablet = false;
    // Height of the status bar area above a navigation bar.
    double statusBarHeight = 0;

    graphics::Rect bounds() const { return {{0, 0}, size}; }

    static ScreenProfile phone();
    static ScreenProfile tablet();
    // "phone" or "tablet"; nothing for another name.
    static std::optional<ScreenProfile> named(const std::string& name);

    // Process-wide; the front end or a test replaces it before screens are created.
    static const ScreenProfile& current();
    static void setCurrent(ScreenProfile profile);
};

} // namespace ui
