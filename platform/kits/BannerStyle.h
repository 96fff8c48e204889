#pragma once

namespace kits {

// A banner's look. The numbers are the ones callers hand over as plain integers; 2 has no look of its
// own and is not part of the set.
enum class BannerStyle {
    danger = 0,
    info = 1,
    success = 3,
    warning = 4,
};

// Numbers outside the set get the information look rather than an undefined one.
constexpr BannerStyle bannerStyleFromNumber(int number)
{
    switch (number) {
    case 0:
        return BannerStyle::danger;
    case 3:
        return BannerStyle::success;
    case 4:
        return BannerStyle::warning;
    default:
        return BannerStyle::info;
    }
}

constexpr const char* bannerStyleName(BannerStyle style)
{
    switch (style) {
    case BannerStyle::danger:
        return "danger";
    case BannerStyle::info:
        return "info";
    case BannerStyle::success:
        return "success";
    case BannerStyle::warning:
        return "warning";
    }
    return "info";
}

// Where a banner joins its queue: behind every waiting banner, or ahead of them (it never interrupts
// the banner on screen).
enum class QueuePosition {
    back = 0,
    front = 1,
};

// The screen edge a banner slides in from.
enum class BannerPosition {
    bottom = 0,
    top = 1,
};

} // namespace kits
