/*
 * Draws a dialog's overlay: a blurred picture of a backdrop view under a fill of the appearance
 * colour scaled by its opacity. New overlays copy the process-wide appearance. applyAppearance and
 * setBackdrop both retake the frozen picture when blur is on without live blur, while live blur
 * captures again on each draw through blurredBackdrop. captureBackdrop renders the backdrop into
 * an opaque half-scale image context, copies its bitmap and hands it to boxBlur, which runs
 * blurLine over every row and then every column, three times.
 */
#include "platform/kits/PopupDialogOverlayView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kits {

namespace {

// One box pass along a line of `count` pixels that lie `step` words apart.
void blurLine(std::uint32_t* first, int count, std::ptrdiff_t step, int radius,
              std::vector<std::uint32_t>& line)
{
    // Copying the line first lets each output read the original neighbours even after earlier
    // pixels in the same line have been overwritten.
    line.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        line[static_cast<std::size_t>(i)] = first[i * step];
    }
    // Indices past either end clamp to the edge pixel, so the border repeats instead of fading
    // towards zero.
    const auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]; };
    const int window = 2 * radius + 1;
    std::uint32_t sum[4] = {0, 0, 0, 0};
    // Primes the four per-byte channel sums with the window centred on pixel 0; for radius 1 that
    // is pixels -1, 0 and 1, where -1 reads pixel 0 again.
    for (int i = -radius; i <= radius; ++i) {
        const auto p = at(i);
        for (int c = 0; c < 4; ++c) {
            sum[c] += (p >> (8 * c)) & 0xFF;
        }
    }
    for (int i = 0; i < count; ++i) {
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            // Rounded average per channel: with radius 1 the window is 3, so channel values 10, 20
            // and 31 sum to 61 and give (61 + 1) / 3 = 20.
            out |= ((sum[c] + static_cast<std::uint32_t>(window) / 2) / static_cast<std::uint32_t>(window))
                   << (8 * c);
        }
        first[i * step] = out;
        // Slides the window one pixel on: the pixel at i - radius drops out and the one at i +
        // radius + 1 comes in, so each step costs the same whatever the radius.
        const auto leaving = at(i - radius);
        const auto entering = at(i + radius + 1);
        for (int c = 0; c < 4; ++c) {
            sum[c] += ((entering >> (8 * c)) & 0xFF);
            sum[c] -= ((leaving >> (8 * c)) & 0xFF);
        }
    }
}

} // namespace

PopupDialogOverlayView::Appearance& PopupDialogOverlayView::appearance()
{
    // One instance for the process, made on first call; callers change it through the returned
    // reference.
    static Appearance shared;
    return shared;
}

std::shared_ptr<PopupDialogOverlayView> PopupDialogOverlayView::create()
{
    return std::make_shared<PopupDialogOverlayView>();
}

PopupDialogOverlayView::PopupDialogOverlayView() : look_(appearance()) {}

void PopupDialogOverlayView::applyAppearance(const Appearance& look)
{
    look_ = look;
    // Only a frozen blur keeps a picture; with live blur or no blur it is dropped, since
    // blurredBackdrop never reads it then.
    frozen_ = look_.blurEnabled && !look_.liveBlurEnabled ? captureBackdrop() : nullptr;
    setNeedsDisplay();
}

void PopupDialogOverlayView::setBackdrop(const std::shared_ptr<ui::View>& backdrop)
{
    backdrop_ = backdrop;
    frozen_ = look_.blurEnabled && !look_.liveBlurEnabled ? captureBackdrop() : nullptr;
    setNeedsDisplay();
}

graphics::ImagePtr PopupDialogOverlayView::blurredBackdrop() const
{
    if (!look_.blurEnabled) {
        return nullptr;
    }
    return look_.liveBlurEnabled ? captureBackdrop() : frozen_;
}

graphics::ImagePtr PopupDialogOverlayView::captureBackdrop() const
{
    auto backdrop = backdrop_.lock();
    // Refuses this overlay or any view containing it, since the picture would then include the
    // overlay drawing itself.
    if (!backdrop || backdrop.get() == this || isDescendantOf(*backdrop)) {
        return nullptr;
    }
    const auto size = backdrop->bounds().size;
    if (size.isEmpty()) {
        return nullptr;
    }
    graphics::beginImageContext(size, true, backdropScale);
    if (!graphics::currentContext()) {
        return nullptr;
    }
    backdrop->drawViewHierarchy({{0, 0}, size}, false);
    auto picture = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    if (!picture || !picture->bitmap()) {
        return nullptr;
    }
    auto pixels = picture->bitmap()->copy();
    if (!pixels) {
        return nullptr;
    }
    // The radius in points becomes pixels at the half scale and is then halved: the default 8
    // points gives lround(8 * 0.5 / 2) = 2 pixels per side per pass. A negative radius counts as
    // 0, which leaves the pixels unblurred.
    boxBlur(*pixels, static_cast<int>(std::lround(std::max(0.0, look_.blurRadius) * backdropScale / 2)));
    return graphics::Image::withBitmap(std::move(pixels), backdropScale, true);
}

void PopupDialogOverlayView::boxBlur(graphics::Bitmap& bitmap, int radius)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    if (radius <= 0 || width <= 0 || height <= 0) {
        return;
    }
    // Stride is in bytes and a pixel is one 32-bit word, so a column steps rowWords words from one
    // row to the next.
    const std::ptrdiff_t rowWords = bitmap.stride() / 4;
    std::vector<std::uint32_t> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            blurLine(bitmap.row(y), width, 1, radius, line);
        }
        for (int x = 0; x < width; ++x) {
            blurLine(bitmap.row(0) + x, height, rowWords, radius, line);
        }
    }
}

void PopupDialogOverlayView::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    const auto area = bounds();
    if (auto picture = blurredBackdrop()) {
        // The picture is at half the view's scale, so scaleToFill stretches it across the whole
        // overlay.
        context.drawImageUpright(*picture, area, ui::ContentMode::scaleToFill);
    }
    const double opacity = std::clamp(look_.opacity, 0.0, 1.0);
    // The wash goes on top of the picture. With the default black and opacity 0.7 it is black at
    // alpha 1 * 0.7 = 0.7, and an opacity outside 0 to 1 is clamped first.
    context.setFillColor(look_.color.withAlpha(look_.color.alpha * opacity));
    context.fillRect(area);
}

} // namespace kits
