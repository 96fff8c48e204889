#include "platform/graphics/JpegCodec.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>

namespace graphics {

namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

// Cairo's ARGB32 words as bytes in memory.
constexpr int nativePixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;

std::string turboError(void* handle)
{
    return tjGetErrorStr2(handle);
}

} // namespace

bool looksLikeJPEG(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

foundation::Result<std::shared_ptr<const Image>> decodeJPEG(std::span<const std::uint8_t> bytes, double scale)
{
    const std::string what = "JPEG data of " + std::to_string(bytes.size()) + " bytes";
    if (!looksLikeJPEG(bytes)) {
        return foundation::Error{what + " has no JPEG signature"};
    }
    Handle handle(tjInitDecompress());
    if (!handle) {
        return foundation::Error{"libjpeg-turbo could not start decoding " + what};
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        return foundation::Error{what + ": " + turboError(handle.get())};
    }
    auto bitmap = Bitmap::create(width, height, Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return foundation::Error{what + " refused: " + bitmap.error().message};
    }
    Bitmap& pixels = **bitmap;
    // Warnings (data ending early, corrupt segments) fail too: a half-grey photo is not a decoded one.
    if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), pixels.data(), width,
                      pixels.stride(), height, nativePixelFormat, TJFLAG_STOPONWARNING) != 0) {
        return foundation::Error{what + ": " + turboError(handle.get())};
    }
    cairo_surface_mark_dirty(pixels.surface());
    return Image::withBitmap(std::move(*bitmap), scale > 0 ? scale : 1, true);
}

foundation::Result<std::vector<std::uint8_t>> encodeJPEG(const Image& image, double quality)
{
    if (!image.hasBitmap()) {
        return foundation::Error{"cannot encode an image without a bitmap as JPEG"};
    }
    const Bitmap& bitmap = *image.bitmap();
    cairo_surface_flush(bitmap.surface());
    Handle handle(tjInitCompress());
    if (!handle) {
        return foundation::Error{"libjpeg-turbo could not start encoding"};
    }
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int level = std::clamp(int(std::lround(quality * 100)), 1, 100);
    // Premultiplied colour is the colour over black, which is what an opaque format keeps.
    if (tjCompress2(handle.get(), bitmap.data(), bitmap.width(), bitmap.stride(), bitmap.height(),
                    nativePixelFormat, &encoded, &size, TJSAMP_420, level, 0) != 0) {
        tjFree(encoded);
        return foundation::Error{"JPEG encoding of " + std::to_string(bitmap.width()) + " x " +
                                 std::to_string(bitmap.height()) + " pixels failed: " + turboError(handle.get())};
    }
    std::vector<std::uint8_t> output(encoded, encoded + size);
    tjFree(encoded);
    return output;
}

} // namespace graphics
