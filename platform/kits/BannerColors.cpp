/*
 * Maps each banner style to its background colour. The base `color` returns the same defaults, so
 * only a derived class that overrides it changes the palette.
 */
#include "platform/kits/BannerColors.h"

namespace kits {

graphics::Color BannerColors::color(BannerStyle style) const
{
    return defaultColor(style);
}

graphics::Color BannerColors::defaultColor(BannerStyle style)
{
    switch (style) {
    case BannerStyle::danger:
        return graphics::Color::rgb(0.90, 0.31, 0.26);
    case BannerStyle::info:
        return graphics::Color::rgb(0.23, 0.60, 0.85);
    case BannerStyle::success:
        return graphics::Color::rgb(0.15, 0.68, 0.38);
    case BannerStyle::warning:
        return graphics::Color::rgb(1.00, 0.66, 0.16);
    }
    // Reached only for a value outside the four enumerators, which then gets the info colour.
    return graphics::Color::rgb(0.23, 0.60, 0.85);
}

} // namespace kits
