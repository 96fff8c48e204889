#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Compositor.h"

#include <filesystem>
#include <memory>

namespace ui {
class Window;
}

namespace shell {

// Keeps a window's frame, as it shows (presentation values), in one frame buffer through a compositor:
// each render redraws only what changed since the last one, and the buffer is reused while the size and
// scale stay the same. Everything the window shows is in its hierarchy: the root screen, pushed and
// presented screens, alerts, dialogs with their overlay, banners.
class FrameRenderer {
public:
    explicit FrameRenderer(double scale) : compositor_(scale) {}

    double scale() const { return compositor_.scale(); }
    void setScale(double scale) { compositor_.setScale(scale); }

    // The frame, opaque black where nothing is drawn.
    foundation::Result<std::shared_ptr<graphics::Bitmap>> render(ui::Window& window);
    // Device pixels the last render painted; empty when nothing had changed.
    const graphics::Region& lastDamage() const { return damage_; }
    // True when the window changed since the last render.
    bool needsFrame(const ui::Window& window) const;
    // The frame as a PNG file; the folder is created when missing.
    foundation::Status writePNG(ui::Window& window, const std::filesystem::path& path);

private:
    ui::Compositor compositor_;
    std::shared_ptr<graphics::Bitmap> frame_;
    graphics::Region damage_;
};

} // namespace shell
