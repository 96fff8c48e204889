#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace graphics {

// How a view draws an image: automatic and original show its own colours; template uses only its alpha,
// filled with the view's tint colour.
enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

// An immutable image: a point size, a scale (pixels per point) and a bitmap. The empty image has no size
// and no bitmap. Images are shared (`std::shared_ptr<const Image>`); "changing" one makes a new one.
class Image {
public:
    static std::shared_ptr<const Image> empty();
    // From premultiplied ARGB32 words, row by row, first row stored first.
    static foundation::Result<std::shared_ptr<const Image>> create(int pixelWidth, int pixelHeight, double scale,
                                                                   std::span<const std::uint32_t> pixels);
    // Wraps a bitmap; `opaque` records that every pixel is known to be opaque (JPEG sources, opaque contexts).
    static std::shared_ptr<const Image> withBitmap(std::shared_ptr<Bitmap> bitmap, double scale,
                                                   bool opaque = false);
    // PNG or JPEG data, recognised by its signature.
    static foundation::Result<std::shared_ptr<const Image>> decode(std::span<const std::uint8_t> bytes,
                                                                   double scale = 1);
    static foundation::Result<std::shared_ptr<const Image>> load(const std::filesystem::path& path,
                                                                 double scale = 1);

    Size size() const { return size_; }
    double scale() const { return scale_; }
    int pixelWidth() const { return bitmap_ ? bitmap_->width() : 0; }
    int pixelHeight() const { return bitmap_ ? bitmap_->height() : 0; }
    bool hasBitmap() const { return bitmap_ != nullptr; }
    bool isEmpty() const { return !bitmap_; }
    bool isOpaque() const { return opaque_; }
    RenderingMode renderingMode() const { return renderingMode_; }
    // Null for the empty image.
    const std::shared_ptr<Bitmap>& bitmap() const { return bitmap_; }

    std::shared_ptr<const Image> withRenderingMode(RenderingMode mode) const;

    // Stored pixel (x, y) from the top-left of the bitmap: premultiplied ARGB32, or its straight colour.
    std::uint32_t pixel(int x, int y) const;
    Color colorAt(int x, int y) const;

private:
    struct Private {};

public:
    Image(Private, std::shared_ptr<Bitmap> bitmap, Size size, double scale, RenderingMode mode, bool opaque);

private:
    std::shared_ptr<Bitmap> bitmap_;
    Size size_;
    double scale_ = 1;
    RenderingMode renderingMode_ = RenderingMode::automatic;
    bool opaque_ = false;
};

using ImagePtr = std::shared_ptr<const Image>;

} // namespace graphics
