/*
 * Renders a window into a reused frame buffer sized in device pixels, with the compositor painting
 * what changed, and writes that frame out as a PNG. lastDamage reflects only the most recent
 * render. writePNG renders first, so the file shows the window's current state.
 */
#include "platform/shell/FrameRenderer.h"

#include "platform/foundation/File.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace shell {

bool FrameRenderer::needsFrame(const ui::Window& window) const
{
    return compositor_.needsFrame(window);
}

foundation::Result<std::shared_ptr<graphics::Bitmap>> FrameRenderer::render(ui::Window& window)
{
    const auto size = window.bounds().size;
    // The device size is the point size times the scale, rounded to the nearest pixel: 390 points
    // at scale 3 give 1170 pixels.
    const int width = static_cast<int>(std::lround(size.width * compositor_.scale()));
    const int height = static_cast<int>(std::lround(size.height * compositor_.scale()));
    // A new bitmap is made only on the first render or when the pixel size changes. Otherwise the
    // buffer keeps the previous frame's pixels, and the compositor draws over them.
    if (!frame_ || frame_->width() != width || frame_->height() != height) {
        auto bitmap = graphics::Bitmap::create(width, height, graphics::Bitmap::Fill::uninitialized);
        if (!bitmap) {
            return foundation::Result<std::shared_ptr<graphics::Bitmap>>::failure(
                "cannot make a frame of " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                bitmap.error().message);
        }
        frame_ = *bitmap;
    }
    damage_ = compositor_.compose(window, frame_);
    return frame_;
}

foundation::Status FrameRenderer::writePNG(ui::Window& window, const std::filesystem::path& path)
{
    auto frame = render(window);
    if (!frame) {
        return foundation::Status::failure(frame.error().message);
    }
    // The image gets its own copy: the frame buffer is drawn into again on the next frame.
    auto image = graphics::Image::withBitmap((*frame)->copy(), compositor_.scale(), true);
    auto bytes = graphics::encodePNG(*image);
    if (!bytes) {
        return foundation::Status::failure("cannot encode " + path.string() + ": " + bytes.error().message);
    }
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
    }
    return foundation::File::writeAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        foundation::FileAccess::userDocument);
}

} // namespace shell
