#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Bitmap.h"

#include <filesystem>
#include <memory>

namespace ui {
class Window;
}

namespace shell {

// Draws a window with the values on screen into one frame buffer, reused from frame to frame while the
// size and scale stay the same. Everything the window shows is in its hierarchy: the root screen,
// pushed and presented screens, alerts, dialogs with their overlay, banners.
class FrameRenderer {
public:
    explicit FrameRenderer(double scale) : scale_(scale) {}

    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

    // The frame, opaque black where nothing is drawn.
    foundation::Result<std::shared_ptr<graphics::Bitmap>> render(ui::Window& window);
    // The frame as a PNG file; the folder is created when missing.
    foundation::Status writePNG(ui::Window& window, const std::filesystem::path& path);

private:
    double scale_;
    std::shared_ptr<graphics::Bitmap> frame_;
};

} // namespace shell
