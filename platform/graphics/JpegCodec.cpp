#include "platform/graphics/JpegCodec.h"

#include "platform/graphics/AreaReducer.h"

#include <algorithm>
#include <bit>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <turbojpeg.h>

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

// A started decode: the handle, the picture's size from its header, and how errors name the input.
struct Decoder {
    Handle handle;
    int width = 0;
    int height = 0;
    std::string what;
};

foundation::Result<Decoder> startDecoding(std::span<const std::uint8_t> bytes)
{
    Decoder decoder{nullptr, 0, 0, "JPEG data of " + std::to_string(bytes.size()) + " bytes"};
    if (!looksLikeJPEG(bytes)) {
        return foundation::Error{decoder.what + " has no JPEG signature"};
    }
    decoder.handle.reset(tjInitDecompress());
    if (!decoder.handle) {
        return foundation::Error{"libjpeg-turbo could not start decoding " + decoder.what};
    }
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decoder.handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                            &decoder.width, &decoder.height, &subsampling, &colorspace) != 0) {
        return foundation::Error{decoder.what + ": " + turboError(decoder.handle.get())};
    }
    return decoder;
}

// The whole picture at `factor` of its size.
foundation::Result<std::shared_ptr<Bitmap>> decompress(Decoder& decoder, std::span<const std::uint8_t> bytes,
                                                       tjscalingfactor factor)
{
    const int width = TJSCALED(decoder.width, factor);
    const int height = TJSCALED(decoder.height, factor);
    auto bitmap = Bitmap::create(width, height, Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return foundation::Error{decoder.what + " refused: " + bitmap.error().message};
    }
    Bitmap& pixels = **bitmap;
    // Warnings (data ending early, corrupt segments) fail too: a half-grey photo is not a decoded one.
    if (tjDecompress2(decoder.handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                      pixels.data(), width, pixels.stride(), height, nativePixelFormat,
                      TJFLAG_STOPONWARNING) != 0) {
        return foundation::Error{decoder.what + ": " + turboError(decoder.handle.get())};
    }
    cairo_surface_mark_dirty(pixels.surface());
    return bitmap;
}

// The smallest reduction the decoder offers that keeps at least `output` pixels of a `part`.
tjscalingfactor factorCovering(PixelSize part, PixelSize output)
{
    tjscalingfactor best{1, 1};
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        const bool reduces = f.num < f.denom;
        const bool covers = std::int64_t(part.width) * f.num >= std::int64_t(output.width) * f.denom &&
                            std::int64_t(part.height) * f.num >= std::int64_t(output.height) * f.denom;
        if (reduces && covers && f.num * best.denom < best.num * f.denom) {
            best = f;
        }
    }
    return best;
}

} // namespace

bool looksLikeJPEG(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

foundation::Result<std::shared_ptr<const Image>> decodeJPEG(std::span<const std::uint8_t> bytes, double scale)
{
    auto decoder = startDecoding(bytes);
    if (!decoder) {
        return decoder.error();
    }
    auto bitmap = decompress(*decoder, bytes, tjscalingfactor{1, 1});
    if (!bitmap) {
        return bitmap.error();
    }
    return Image::withBitmap(std::move(*bitmap), scale > 0 ? scale : 1, true);
}

foundation::Result<std::shared_ptr<const Image>> decodeJPEGToFill(std::span<const std::uint8_t> bytes,
                                                                  PixelSize view)
{
    auto decoder = startDecoding(bytes);
    if (!decoder) {
        return decoder.error();
    }
    const FillRegion region = FillRegion::of({decoder->width, decoder->height}, view);
    const tjscalingfactor factor = factorCovering({region.width, region.height}, region.output);
    auto decoded = decompress(*decoder, bytes, factor);
    if (!decoded) {
        return decoded.error();
    }
    const Size points{double(region.width), double(region.height)};
    const Bitmap& scaled = **decoded;
    // The part shown, in the scaled picture's pixels.
    const double sx = double(scaled.width()) / decoder->width;
    const double sy = double(scaled.height()) / decoder->height;
    const int left = int(std::lround(region.x * sx));
    const int top = int(std::lround(region.y * sy));
    const PixelSize part{
        std::clamp(int(std::lround((region.x + region.width) * sx)) - left, 1, scaled.width() - left),
        std::clamp(int(std::lround((region.y + region.height) * sy)) - top, 1, scaled.height() - top)};
    const PixelSize output{std::min(region.output.width, part.width),
                           std::min(region.output.height, part.height)};
    if (left == 0 && top == 0 && part == PixelSize{scaled.width(), scaled.height()} && output == part) {
        return Image::withBitmapOfSize(std::move(*decoded), points, true);
    }
    auto reduced = Bitmap::create(output.width, output.height, Bitmap::Fill::uninitialized);
    if (!reduced) {
        return foundation::Error{decoder->what + " refused: " + reduced.error().message};
    }
    reduceInto(scaled, left, top, part, **reduced);
    return Image::withBitmapOfSize(std::move(*reduced), points, true);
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
                                 std::to_string(bitmap.height()) +
                                 " pixels failed: " + turboError(handle.get())};
    }
    std::vector<std::uint8_t> output(encoded, encoded + size);
    tjFree(encoded);
    return output;
}

} // namespace graphics
