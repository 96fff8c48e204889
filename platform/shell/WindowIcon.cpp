/*
 * Loads the bundle's app icon PNG, converts its premultiplied pixels into a flat vector of
 * straight-alpha words, row by row, and gives it to the SDL window. load reports a missing file or
 * an unreadable image as a failure; apply turns any failure, its own or load's, into a console
 * message and leaves the window's icon as it was.
 */
#include "platform/shell/WindowIcon.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelArithmetic.h"

#include <SDL.h>

namespace shell {

foundation::Result<WindowIcon> WindowIcon::load(const foundation::Bundle& bundle)
{
    const auto path = bundle.pathForResource("appIcon", "png", "images");
    if (!path) {
        return foundation::Result<WindowIcon>::failure("no images/appIcon.png in " +
                                                       bundle.resourcesDirectory().string());
    }
    auto image = graphics::Image::load(*path);
    if (!image) {
        return foundation::Result<WindowIcon>::failure(image.error().message);
    }
    const auto& bitmap = *(*image)->bitmap();
    WindowIcon icon;
    icon.width = bitmap.width();
    icon.height = bitmap.height();
    // The product is taken in size_t so a large image cannot overflow int before the reservation.
    icon.pixels.reserve(std::size_t(icon.width) * std::size_t(icon.height));
    // Our bitmaps hold premultiplied colour; window systems blend the icon themselves.
    for (int y = 0; y < icon.height; ++y) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < icon.width; ++x) {
            icon.pixels.push_back(graphics::unpremultiplied(row[x]));
        }
    }
    return icon;
}

void WindowIcon::apply(SDL_Window* window)
{
    auto icon = load(foundation::Bundle::main());
    if (!icon) {
        foundation::Console::print("The window has no icon: " + icon.error().message);
        return;
    }
    // The surface takes the vector's memory as its pixels, four bytes a pixel, so icon must
    // outlive the surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height,
                                                              32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        foundation::Console::print(std::string("The window has no icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface);
    // Freed here, while icon is still in scope, so the surface never points into a destroyed
    // vector.
    SDL_FreeSurface(surface);
}

} // namespace shell
