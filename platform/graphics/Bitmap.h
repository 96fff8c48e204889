#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace graphics {

// Pixels a bitmap may hold at most: decoders and contexts refuse more before allocating.
inline constexpr std::int64_t maximumBitmapPixels = 64LL * 1024 * 1024;
inline constexpr int maximumBitmapSide = 32767; // Cairo's own limit

// A premultiplied ARGB32 pixel buffer (native-endian 32-bit words, rows top to bottom as stored) held by a
// Cairo image surface. Images share bitmaps; a drawing context writes into one.
class Bitmap {
public:
    enum class Fill { clear, opaqueBlack, uninitialized };

    static foundation::Result<std::shared_ptr<Bitmap>> create(int width, int height, Fill fill = Fill::clear);
    // Pixels that someone else owns and keeps for as long as the bitmap lives (a window's surface):
    // ARGB32 words as above, `stride` bytes from one row to the next.
    static foundation::Result<std::shared_ptr<Bitmap>> wrap(std::uint8_t* pixels, int width, int height,
                                                            int stride);
    // Checks a size against the limits without allocating (decoders call it with the header's size).
    static foundation::Status checkSize(int width, int height);

    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; } // bytes per row
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint32_t* row(int y) { return reinterpret_cast<std::uint32_t*>(data_ + std::size_t(y) * stride_); }
    const std::uint32_t* row(int y) const
    {
        return reinterpret_cast<const std::uint32_t*>(data_ + std::size_t(y) * stride_);
    }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    // True when no pixel lets anything beneath show through.
    bool isEveryPixelOpaque() const;
    // Cairo's view of the pixels; valid as long as the bitmap.
    cairo_surface_t* surface() const { return surface_; }

    std::shared_ptr<Bitmap> copy() const;

private:
    struct Private {};

public:
    Bitmap(Private, int width, int height, int stride, std::uint8_t* data, cairo_surface_t* surface);

private:
    friend class GraphicsContext;
    // A context that already handed this bitmap to an image moves the image onto a copy before it
    // draws again (see GraphicsContext), so the image keeps what it was given.
    void swapStorage(Bitmap& other);
    // A second bitmap on the same pixels, for an image handed out by a context.
    std::shared_ptr<Bitmap> sharingStorage() const;

    int width_;
    int height_;
    int stride_;
    std::uint8_t* data_;
    cairo_surface_t* surface_;
};

} // namespace graphics
