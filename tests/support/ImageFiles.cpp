/*
 * Makes encoded image files for tests: libpng for PNG, TurboJPEG for JPEG, and libwebp with its
 * mux for WebP. Large grey files repeat one ramp row made by `greyRamp`. Files of a given image go
 * through `straightBgra`, or through the bitmap directly for JPEG. Each encoder's output is copied
 * into a vector, and the library's buffer is freed before any error is thrown.
 */
#include "tests/support/ImageFiles.h"

#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <png.h>
#include <stdexcept>
#include <string>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace testsupport {

namespace {

// Straight-alpha BGRA bytes, as libwebp's encoder takes them.
std::vector<std::uint8_t> straightBgra(const graphics::Image& image, bool inverted)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(image.pixelWidth()) * image.pixelHeight() * 4);
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            graphics::Color c = image.colorAt(x, y);
            if (inverted) {
                // Only the colour is inverted and alpha is kept, so both frames of an animation
                // cover the same pixels.
                c = {1 - c.red, 1 - c.green, 1 - c.blue, c.alpha};
            }
            // Clamping keeps values outside 0..1 from wrapping; for example, 0.5 becomes
            // lround(127.5) = 128.
            auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            bytes.insert(bytes.end(), {byte(c.blue), byte(c.green), byte(c.red), byte(c.alpha)});
        }
    }
    return bytes;
}

// A picture for libwebp's encoder, which copies the pixels; free it with WebPPictureFree.
WebPPicture pictureOf(const std::vector<std::uint8_t>& bgra, int width, int height)
{
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = width;
    picture.height = height;
    // Importing into ARGB makes the picture own a copy of the pixels, so `bgra` may go away after
    // the call; the caller frees the picture with `WebPPictureFree`.
    picture.use_argb = 1;
    WebPPictureImportBGRA(&picture, bgra.data(), width * 4);
    return picture;
}

std::vector<std::uint8_t> animatedWebp(const graphics::Image& image)
{
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) {
        throw std::runtime_error("libwebp: no animation encoder");
    }
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    int timestamp = 0;
    // Two frames at timestamps 0 and 100: the image, then its inverse.
    for (bool inverted : {false, true}) {
        WebPPicture picture = pictureOf(straightBgra(image, inverted), width, height);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // The final null frame at 200 ends the animation and gives the second frame its 100 duration.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    const bool assembled = WebPAnimEncoderAssemble(encoder, &data);
    // The encoder is deleted before the check, so a failure does not leak it.
    WebPAnimEncoderDelete(encoder);
    if (!assembled) {
        throw std::runtime_error("libwebp could not assemble an animation");
    }
    std::vector<std::uint8_t> file(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return file;
}

std::vector<std::uint8_t> greyRamp(int width)
{
    std::vector<std::uint8_t> row(std::size_t(width), 0);
    for (int x = 0; x < width; ++x) {
        // Spreads 0..255 evenly from the first column to the last; for width 5 this gives 0, 64,
        // 128, 191, 255.
        row[std::size_t(x)] = std::uint8_t(std::lround(255.0 * x / (width - 1)));
    }
    return row;
}

void appendBytes(png_structp png, png_bytep bytes, png_size_t count)
{
    // libpng's write callback: the I/O pointer set in `largeGreyPng` is the output vector, and
    // each chunk is appended to it.
    auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    file->insert(file->end(), bytes, bytes + count);
}

std::vector<std::uint8_t> largeGreyPng(int width, int height)
{
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 1 keeps the deflate pass fast on large pictures.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const auto row = greyRamp(width);
    // The same row is written `height` times, so only one row is held in memory whatever the
    // height.
    for (int y = 0; y < height; ++y) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Pixels of TurboJPEG's `pixelFormat`, `pitch` bytes a row, encoded by libjpeg-turbo.
std::vector<std::uint8_t> turboJpeg(const std::uint8_t* pixels, int width, int pitch, int height,
                                    int pixelFormat, int subsampling, int quality, int flags)
{
    tjhandle handle = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(handle, pixels, width, pitch, height, pixelFormat, &encoded, &size,
                                   subsampling, quality, flags);
    // The handle is destroyed before the check, and `encoded` is freed on both paths.
    tjDestroy(handle);
    if (failed) {
        tjFree(encoded);
        throw std::runtime_error("libjpeg-turbo could not encode a picture of " + std::to_string(width) +
                                 " x " + std::to_string(height));
    }
    std::vector<std::uint8_t> file(encoded, encoded + size);
    tjFree(encoded);
    return file;
}

std::vector<std::uint8_t> largeGreyJpeg(int width, int height)
{
    const auto row = greyRamp(width);
    std::vector<std::uint8_t> pixels(row.size() * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::copy(row.begin(), row.end(), pixels.begin() + std::ptrdiff_t(row.size()) * y);
    }
    // One byte per grey pixel makes the pitch equal to the width; grey subsampling at quality 85.
    return turboJpeg(pixels.data(), width, width, height, TJPF_GRAY, TJSAMP_GRAY, 85, 0);
}

std::vector<std::uint8_t> largeGreyWebp(int width, int height)
{
    std::vector<std::uint8_t> row;
    for (std::uint8_t v : greyRamp(width)) {
        // Each grey value becomes B, G and R all equal, with an opaque alpha of 0xff.
        row.insert(row.end(), {v, v, v, 0xff});
    }
    std::vector<std::uint8_t> bgra(row.size() * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::copy(row.begin(), row.end(), bgra.begin() + std::ptrdiff_t(row.size()) * y);
    }
    WebPConfig config;
    WebPConfigInit(&config);
    config.method = 0; // the fastest: a test waits for it
    WebPPicture picture = pictureOf(bgra, width, height);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool encoded = WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    // The written bytes are copied and the writer cleared before the result is checked, so a
    // failure frees them too.
    std::vector<std::uint8_t> file(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!encoded) {
        throw std::runtime_error("libwebp could not encode a grey picture");
    }
    return file;
}

} // namespace

std::vector<std::uint8_t> largeGreyFile(graphics::ImageFormat format, int width, int height)
{
    switch (format) {
    case graphics::ImageFormat::png:
        return largeGreyPng(width, height);
    case graphics::ImageFormat::jpeg:
        return largeGreyJpeg(width, height);
    case graphics::ImageFormat::webp:
        return largeGreyWebp(width, height);
    }
    // Reached only for a value outside the three formats handled in the switch.
    throw std::logic_error("largeGreyFile: unknown format");
}

graphics::ImagePtr boardPicture(int width, int height, double alpha)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Squares are counted in eighths of each side; with width 64, x 0..7 is column 0 and x
            // 8..15 is column 1, and a square is marked when its column plus its row is even.
            const bool marked = ((x * 8 / width) + (y * 8 / height)) % 2 == 0;
            auto channel = [alpha](double v) { return std::uint32_t(std::lround(v * alpha * 255)); };
            // Packed as ARGB with every colour channel multiplied by `alpha`; for example, with
            // alpha 0.5, red at x = width/2 gives lround(0.25 × 255) = 64.
            pixels.push_back(channel(1) << 24 | channel(double(x) / width) << 16 |
                             channel(double(y) / height) << 8 | channel(marked ? 0.9 : 0.1));
        }
    }
    return graphics::Image::create(width, height, 1, pixels).value();
}

std::vector<std::uint8_t> jpegFile(const graphics::Image& image, int subsampling, bool progressive)
{
    const graphics::Bitmap& pixels = *image.bitmap();
    // The bitmap's own stride is passed as the pitch, so row padding is skipped; quality 90.
    return turboJpeg(pixels.data(), pixels.width(), pixels.stride(), pixels.height(), TJPF_BGRA, subsampling,
                     90, progressive ? TJFLAG_PROGRESSIVE : 0);
}

std::vector<std::uint8_t> webpFile(const graphics::Image& image, WebpKind kind)
{
    if (kind == WebpKind::animated) {
        return animatedWebp(image);
    }
    const auto bgra = straightBgra(image, false);
    std::uint8_t* output = nullptr;
    const std::size_t size =
        kind == WebpKind::lossless
            ? WebPEncodeLosslessBGRA(bgra.data(), image.pixelWidth(), image.pixelHeight(),
                                     image.pixelWidth() * 4, &output)
            : WebPEncodeBGRA(bgra.data(), image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4, 90,
                             &output);
    // These one-call encoders report failure as a size of zero.
    if (size == 0) {
        throw std::runtime_error("libwebp could not encode " + std::to_string(image.pixelWidth()) + " x " +
                                 std::to_string(image.pixelHeight()) + " pixels");
    }
    std::vector<std::uint8_t> file(output, output + size);
    WebPFree(output);
    return file;
}

std::vector<std::uint8_t> webpAnimationOnLargerCanvas(const graphics::Image& frame, int canvasWidth,
                                                      int canvasHeight)
{
    // The lossless still is used twice as the bitstream of each frame, so both frames are
    // identical.
    const auto still = webpFile(frame, WebpKind::lossless);
    WebPMux* mux = WebPMuxNew();
    WebPMuxFrameInfo info{};
    info.bitstream = {still.data(), still.size()};
    info.id = WEBP_CHUNK_ANMF;
    info.duration = 100;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    // Background colour 0 and loop count 0, which WebP reads as looping forever.
    const WebPMuxAnimParams looping{0, 0};
    WebPData data;
    WebPDataInit(&data);
    // The `&&` chain stops at the first step that fails, and the mux is deleted whichever way it
    // ends.
    const bool assembled =
        WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK &&
        WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight) == WEBP_MUX_OK &&
        WebPMuxSetAnimationParams(mux, &looping) == WEBP_MUX_OK && WebPMuxAssemble(mux, &data) == WEBP_MUX_OK;
    WebPMuxDelete(mux);
    if (!assembled) {
        throw std::runtime_error("libwebp could not assemble an animation on a larger canvas");
    }
    std::vector<std::uint8_t> file(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return file;
}

} // namespace testsupport
