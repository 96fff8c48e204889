#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace foundation {
class Bundle;
}

namespace shell {

// The application's icon (the bundle's images/appIcon.png, the drawing the desktop entry shows) in the
// form window systems take: straight-alpha ARGB8888 words, rows top to bottom.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    static foundation::Result<WindowIcon> load(const foundation::Bundle& bundle);
    // Gives the window the main bundle's icon; without one the window keeps the window system's and
    // the console says why.
    static void apply(SDL_Window* window);
};

} // namespace shell
