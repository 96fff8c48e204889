/*
 * Builds immutable images from raw pixel words, existing bitmaps, encoded PNG, JPEG or WebP bytes,
 * or files. Decoding sniffs the format with imageFormatOf and hands the bytes to the matching
 * codec function. File loading reads the whole file into memory, decodes it the same way, and
 * appends the path to any error. The with* methods never alter an image: they build a new Image
 * that shares the same bitmap, so a bitmap may back several images at once.
 */
#include "platform/graphics/Image.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/WebpCodec.h"

#include <cairo.h>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace graphics {

namespace {

foundation::Error unknownFormat(std::span<const std::uint8_t> bytes)
{
    return foundation::Error{"data of " + std::to_string(bytes.size()) + " bytes is not PNG, JPEG or WebP"};
}

// Opens positioned at the end (ios::ate) so tellg gives the file size; seekg(0) rewinds before the
// single read.
foundation::Result<std::vector<std::uint8_t>> readImageFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return foundation::Error{"cannot open image file " + path.string()};
    }
    // In one read: saved photos run to tens of megabytes.
    const std::streamoff size = file.tellg();
    // A failed tellg returns -1, so the vector is sized 0 to avoid a huge allocation, and the size
    // < 0 test below turns that case into an error.
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    file.seekg(0);
    if (size < 0 ||
        !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return foundation::Error{"cannot read image file " + path.string()};
    }
    return bytes;
}

// A success passes through untouched; a failure keeps the decoder's message and adds the path in
// parentheses.
foundation::Result<std::shared_ptr<const Image>>
namingFile(foundation::Result<std::shared_ptr<const Image>> image, const std::filesystem::path& path)
{
    if (!image) {
        return foundation::Error{image.error().message + " (" + path.string() + ")"};
    }
    return image;
}

} // namespace

Image::Image(Private, std::shared_ptr<Bitmap> bitmap, Size size, double scale, RenderingMode mode,
             bool opaque)
    : bitmap_(std::move(bitmap)), size_(size), scale_(scale), renderingMode_(mode), opaque_(opaque)
{
}

// One shared instance, built on first use: no bitmap, zero size, scale 1.
std::shared_ptr<const Image> Image::empty()
{
    static const auto emptyImage =
        std::make_shared<const Image>(Private{}, nullptr, Size{}, 1.0, RenderingMode::automatic, false);
    return emptyImage;
}

std::shared_ptr<const Image> Image::withBitmap(std::shared_ptr<Bitmap> bitmap, double scale, bool opaque)
{
    // A null bitmap yields the empty image instead of failing.
    if (!bitmap) {
        return empty();
    }
    // Written as !(scale > 0) so that NaN is rejected along with zero and negatives.
    if (!(scale > 0)) {
        throw std::logic_error("Image::withBitmap: scale must be positive, got " + std::to_string(scale));
    }
    // Point size is pixels over scale: a 200 x 100 pixel bitmap at scale 2 is 100 x 50 points.
    const Size size{bitmap->width() / scale, bitmap->height() / scale};
    return std::make_shared<const Image>(Private{}, std::move(bitmap), size, scale, RenderingMode::automatic,
                                         opaque);
}

std::shared_ptr<const Image> Image::withBitmapOfSize(std::shared_ptr<Bitmap> bitmap, Size size, bool opaque)
{
    if (!bitmap) {
        return empty();
    }
    if (size.isEmpty()) {
        throw std::logic_error("Image::withBitmapOfSize: the size must not be empty");
    }
    // The scale comes from the width alone: a 300 pixel wide bitmap drawn 600 points wide gets
    // scale 0.5, and the height is assumed to follow the same ratio.
    const double scale = bitmap->width() / size.width;
    return std::make_shared<const Image>(Private{}, std::move(bitmap), size, scale, RenderingMode::automatic,
                                         opaque);
}

foundation::Result<std::shared_ptr<const Image>> Image::create(int pixelWidth, int pixelHeight, double scale,
                                                               std::span<const std::uint32_t> pixels)
{
    // The count is checked only when both dimensions are positive; otherwise Bitmap::create
    // receives the dimensions as given.
    if (pixelWidth > 0 && pixelHeight > 0 &&
        pixels.size() != std::size_t(pixelWidth) * std::size_t(pixelHeight)) {
        return foundation::Error{"image of " + std::to_string(pixelWidth) + " x " +
                                 std::to_string(pixelHeight) + " pixels given " +
                                 std::to_string(pixels.size()) + " pixel values"};
    }
    auto bitmap = Bitmap::create(pixelWidth, pixelHeight, Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return bitmap.error();
    }
    for (int y = 0; y < pixelHeight; ++y) {
        // Copies row by row through row(y), so the bitmap's own row stride is honoured while the
        // input stays tightly packed at pixelWidth words per row.
        std::memcpy((*bitmap)->row(y), pixels.data() + std::size_t(y) * pixelWidth,
                    std::size_t(pixelWidth) * 4);
    }
    // The pixels were written behind Cairo's back; marking the surface dirty makes Cairo drop any
    // cached view of it.
    cairo_surface_mark_dirty((*bitmap)->surface());
    return withBitmap(std::move(*bitmap), scale);
}

foundation::Result<std::shared_ptr<const Image>> Image::decode(std::span<const std::uint8_t> bytes,
                                                               double scale)
{
    const auto format = imageFormatOf(bytes);
    if (!format) {
        return unknownFormat(bytes);
    }
    switch (*format) {
    case ImageFormat::jpeg:
        return decodeJPEG(bytes, scale);
    case ImageFormat::png:
        return decodePNG(bytes, scale);
    case ImageFormat::webp:
        return decodeWebP(bytes, scale);
    }
    // Reached only for a format value outside the listed enumerators.
    return unknownFormat(bytes);
}

foundation::Result<std::shared_ptr<const Image>> Image::decodeForView(std::span<const std::uint8_t> bytes,
                                                                      PixelSize view, Fitting fitting)
{
    const auto format = imageFormatOf(bytes);
    if (!format) {
        return unknownFormat(bytes);
    }
    switch (*format) {
    case ImageFormat::jpeg:
        return decodeJPEGForView(bytes, view, fitting);
    case ImageFormat::png:
        return decodePNGForView(bytes, view, fitting);
    case ImageFormat::webp:
        return decodeWebPForView(bytes, view, fitting);
    }
    return unknownFormat(bytes);
}

foundation::Result<std::shared_ptr<const Image>> Image::decodeToFill(std::vector<std::uint8_t> bytes,
                                                                     PixelSize view)
{
    // decodeForView only views the bytes, so they stay valid here and can still be moved into the
    // source below.
    auto decoded = decodeForView(bytes, view, Fitting::aspectFill);
    if (!decoded) {
        return decoded;
    }
    // Known once decoded.
    const ImageFormat format = *imageFormatOf(bytes);
    return (*decoded)->withSource(EncodedImage::keep(format, std::move(bytes)));
}

foundation::Result<std::shared_ptr<const Image>> Image::load(const std::filesystem::path& path, double scale)
{
    auto bytes = readImageFile(path);
    if (!bytes) {
        return bytes.error();
    }
    return namingFile(decode(*bytes, scale), path);
}

foundation::Result<std::shared_ptr<const Image>> Image::loadForView(const std::filesystem::path& path,
                                                                    PixelSize view, Fitting fitting)
{
    auto bytes = readImageFile(path);
    if (!bytes) {
        return bytes.error();
    }
    return namingFile(decodeForView(*bytes, view, fitting), path);
}

std::shared_ptr<const Image> Image::withRenderingMode(RenderingMode mode) const
{
    // The bitmap pointer and the source are both carried over, so the new image shares the pixels
    // and keeps the encoded file alive.
    auto image = std::make_shared<Image>(Private{}, bitmap_, size_, scale_, mode, opaque_);
    image->source_ = source_;
    return image;
}

std::shared_ptr<const Image> Image::withSource(std::shared_ptr<const EncodedImage> source) const
{
    auto image = std::make_shared<Image>(Private{}, bitmap_, size_, scale_, renderingMode_, opaque_);
    image->source_ = std::move(source);
    return image;
}

std::uint32_t Image::pixel(int x, int y) const
{
    if (!bitmap_ || x < 0 || y < 0 || x >= bitmap_->width() || y >= bitmap_->height()) {
        throw std::logic_error("Image::pixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") is outside the bitmap");
    }
    // Flushing first makes any drawing Cairo still has pending reach memory before the word is
    // read.
    cairo_surface_flush(bitmap_->surface());
    return bitmap_->pixel(x, y);
}

Color Image::colorAt(int x, int y) const
{
    const std::uint32_t p = pixel(x, y);
    // The colour is un-premultiplied: for p = 0x80400000, a = 128/255 and red = (64/255)/a = 0.5.
    // Zero alpha returns clear, which avoids dividing by zero.
    const double a = (p >> 24) / 255.0;
    if (a == 0) {
        return Color::clearColor();
    }
    auto channel = [&](int shift) { return ((p >> shift) & 0xff) / 255.0 / a; };
    return {channel(16), channel(8), channel(0), a};
}

} // namespace graphics
