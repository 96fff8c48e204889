#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Window;
}

namespace screentest {

/*
 * What a window shows a user now, for screen tests: the texts of the views seen (ui::Visibility), taps
 * on what is seen, and the pixels of the frame the application's renderer draws (at scale 1, black
 * where nothing is drawn).
 */
class ScreenProbe {
public:
    explicit ScreenProbe(std::shared_ptr<ui::Window> window);

    // The texts seen, back to front.
    std::vector<std::string> texts() const;
    bool shows(const std::string& text) const;
    // Taps the middle of what is seen of the frontmost view showing exactly `text`; false when none is.
    bool tap(const std::string& text) const;

    // The frame drawn now; a failed render is a test failure and gives null.
    std::shared_ptr<graphics::Bitmap> render() const;
    // The pixel at a point of the window in a frame drawn now, 0xAARRGGBB; black when rendering failed.
    std::uint32_t pixel(graphics::Point point) const;

private:
    std::shared_ptr<ui::Window> window_;
};

} // namespace screentest
