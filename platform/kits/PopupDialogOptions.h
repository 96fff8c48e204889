#pragma once

namespace kits {

// The direction a dialog's buttons run in; the numbers are the platform's layout axes.
enum class LayoutAxis {
    horizontal = 0, // side by side
    vertical = 1,   // stacked
};

// How a dialog comes in and goes away. The overlay fades in every style.
enum class PopupDialogTransitionStyle {
    bounceUp = 0,   // rises from below the screen, leaves downwards
    bounceDown = 1, // drops from above the screen, leaves upwards
    zoomIn = 2,     // grows from the centre, shrinks back into it
    fadeIn = 3,     // fades in and out in place
};

} // namespace kits
