#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/EncodedImage.h"
#include "platform/graphics/FillRegion.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace graphics {

// How a view draws an image: automatic and original show its own colours; template uses only its alpha,
// filled with the view's tint colour.
enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

// An immutable image: a point size, a scale (pixels per point) and a bitmap. The empty image has no size
// and no bitmap. Images are shared (`std::shared_ptr<const Image>`); "changing" one makes a new one.
// An image decoded from a published file may carry that file (its source), so that whoever holds the
// image holds the file and dropping the image drops both.
class Image {
public:
    static std::shared_ptr<const Image> empty();
    // From premultiplied ARGB32 words, row by row, first row stored first.
    static foundation::Result<std::shared_ptr<const Image>>
    create(int pixelWidth, int pixelHeight, double scale, std::span<const std::uint32_t> pixels);
    // Wraps a bitmap; `opaque` records that every pixel is known to be opaque (JPEG sources, opaque
    // contexts).
    static std::shared_ptr<const Image> withBitmap(std::shared_ptr<Bitmap> bitmap, double scale,
                                                   bool opaque = false);
    // A bitmap decoded smaller than the picture it shows: drawn in `size` points, its scale is the
    // bitmap's width over that (an aspect-fill view places it exactly as the full picture).
    static std::shared_ptr<const Image> withBitmapOfSize(std::shared_ptr<Bitmap> bitmap, Size size,
                                                         bool opaque);
    // PNG, JPEG or WebP data, recognised by its signature, at full size.
    static foundation::Result<std::shared_ptr<const Image>> decode(std::span<const std::uint8_t> bytes,
                                                                   double scale = 1);
    // For a view of `view` device pixels that shows the picture with `fitting`: only the part it shows,
    // at no more pixels than it shows (FillRegion); a view of no pixels gets the whole picture. The
    // image's point size is the part's size in the picture's pixels.
    static foundation::Result<std::shared_ptr<const Image>> decodeForView(std::span<const std::uint8_t> bytes,
                                                                          PixelSize view, Fitting fitting);
    // A downloaded file for an aspect-fill view, as decodeForView; the image keeps `bytes` as its source.
    static foundation::Result<std::shared_ptr<const Image>> decodeToFill(std::vector<std::uint8_t> bytes,
                                                                         PixelSize view);
    static foundation::Result<std::shared_ptr<const Image>> load(const std::filesystem::path& path,
                                                                 double scale = 1);
    // A file decoded as decodeForView.
    static foundation::Result<std::shared_ptr<const Image>> loadForView(const std::filesystem::path& path,
                                                                        PixelSize view, Fitting fitting);

    Size size() const { return size_; }
    double scale() const { return scale_; }
    int pixelWidth() const { return bitmap_ ? bitmap_->width() : 0; }
    int pixelHeight() const { return bitmap_ ? bitmap_->height() : 0; }
    bool hasBitmap() const { return bitmap_ != nullptr; }
    bool isEmpty() const { return !bitmap_; }
    bool isOpaque() const { return opaque_; }
    RenderingMode renderingMode() const { return renderingMode_; }
    // The published file this image was decoded from; null when it was made otherwise.
    const std::shared_ptr<const EncodedImage>& source() const { return source_; }
    // Null for the empty image.
    const std::shared_ptr<Bitmap>& bitmap() const { return bitmap_; }

    std::shared_ptr<const Image> withRenderingMode(RenderingMode mode) const;
    std::shared_ptr<const Image> withSource(std::shared_ptr<const EncodedImage> source) const;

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
    std::shared_ptr<const EncodedImage> source_;
};

using ImagePtr = std::shared_ptr<const Image>;

} // namespace graphics
