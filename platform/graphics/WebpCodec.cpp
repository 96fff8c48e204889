/*
 * Decodes WebP bytes into a premultiplied Cairo bitmap, either the whole picture or only the part
 * a view shows. Both public entry points read the header first. They then call decodeRegion, which
 * allocates a bitmap of the region's output size and fills it in one of two ways. A still picture
 * goes through libwebp's own cropping and scaling; an animation has its first frame's whole canvas
 * decoded and the region's rows area-reduced. Opacity is judged afterwards from the header flags
 * and, for animations, from the decoded pixels, and every error text starts with the data's size.
 */
#include "platform/graphics/WebpCodec.h"

#include "platform/graphics/AreaReducer.h"

#include <bit>
#include <cairo.h>
#include <cstring>
#include <memory>
#include <string>
#include <webp/decode.h>
#include <webp/demux.h>

namespace graphics {

namespace {

// Premultiplied, in the byte order of Cairo's native ARGB32 words.
constexpr WEBP_CSP_MODE nativeMode = std::endian::native == std::endian::little ? MODE_bgrA : MODE_Argb;

// Gives each libwebp status a readable text for error messages; a value outside the listed cases
// falls through to its number.
std::string statusText(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OK:
        return "no error";
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "corrupt bitstream";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
        return "decoding suspended";
    case VP8_STATUS_USER_ABORT:
        return "decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "data ends early";
    }
    return "unknown error " + std::to_string(int(status));
}

// Lets unique_ptr release the animation decoder through libwebp's own delete on every return path
// of withFirstFrame.
struct AnimationDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// `features` carries the picture's width, height and alpha and animation flags from the bitstream;
// `what` is the prefix of every error message.
struct Header {
    WebPBitstreamFeatures features{};
    std::string what;
};

// The signature is checked before libwebp is asked for features, so bytes of another format fail
// with a plain message rather than a bitstream error.
foundation::Result<Header> readHeader(std::span<const std::uint8_t> bytes)
{
    Header header;
    header.what = "WebP data of " + std::to_string(bytes.size()) + " bytes";
    if (!looksLikeWebP(bytes)) {
        return foundation::Error{header.what + " has no WebP signature"};
    }
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &header.features);
    if (status != VP8_STATUS_OK) {
        return foundation::Error{header.what + ": " + statusText(status)};
    }
    return header;
}

// The first frame of an animation on its whole canvas; `use` sees the canvas's rows while they live.
template <typename Use>
foundation::Status withFirstFrame(std::span<const std::uint8_t> bytes, const Header& header, Use&& use)
{
    // The decoder holds whole canvases, so an animation must fit the bitmap limits even when shown reduced.
    if (auto checked = Bitmap::checkSize(header.features.width, header.features.height); !checked) {
        return foundation::Error{header.what + " refused: " + checked.error().message};
    }
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return foundation::Error{"libwebp could not start decoding " + header.what};
    }
    // The canvas comes out premultiplied in the same byte order as the target bitmap, so the
    // reducer can read its 32-bit words directly.
    options.color_mode = nativeMode;
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPAnimDecoder, AnimationDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // A null decoder (data libwebp will not open as an animation) and a first frame that fails to
    // decode end in the same error.
    if (!decoder || !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
        return foundation::Error{header.what + ": the animation's first frame does not decode"};
    }
    // The canvas belongs to the decoder, which is deleted on return, so `use` must copy what it
    // needs before returning; rows are read `width` words apart.
    use(reinterpret_cast<const std::uint32_t*>(canvas), header.features.width);
    return foundation::succeeded();
}

// A still picture decoded into `target`, cropped and scaled first when `region` is given.
foundation::Status decodeStill(std::span<const std::uint8_t> bytes, const Header& header, Bitmap& target,
                               const FillRegion* region)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return foundation::Error{"libwebp could not start decoding " + header.what};
    }
    // With a region, libwebp crops to it and then scales the crop to the target's full size, so
    // the target must already have the region's output dimensions.
    if (region) {
        config.options.use_cropping = 1;
        config.options.crop_left = region->x;
        config.options.crop_top = region->y;
        config.options.crop_width = region->width;
        config.options.crop_height = region->height;
        config.options.use_scaling = 1;
        config.options.scaled_width = target.width();
        config.options.scaled_height = target.height();
    }
    config.output.colorspace = nativeMode;
    // libwebp writes straight into the bitmap's memory at its stride; the size given is stride
    // times height, the whole buffer it may fill.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target.data();
    config.output.u.RGBA.stride = target.stride();
    config.output.u.RGBA.size = std::size_t(target.stride()) * std::size_t(target.height());
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    // Called on failure as well as success; with external memory the target's pixels stay with the
    // bitmap.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        return foundation::Error{header.what + ": " + statusText(status)};
    }
    // Cairo must be told its surface's pixels changed outside Cairo before the surface is drawn.
    cairo_surface_mark_dirty(target.surface());
    return foundation::succeeded();
}

// The part `region` of the picture at its output size.
foundation::Result<std::shared_ptr<Bitmap>> decodeRegion(std::span<const std::uint8_t> bytes,
                                                         const Header& header, const FillRegion& region)
{
    // Left uninitialized because the decode writes the whole bitmap on success, and on failure the
    // bitmap is dropped.
    auto bitmap = Bitmap::create(region.output.width, region.output.height, Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return foundation::Error{header.what + " refused: " + bitmap.error().message};
    }
    Bitmap& pixels = **bitmap;
    // Only when the region is the entire picture and isReduced is false does the still path decode
    // without cropping or scaling options.
    const bool whole =
        region.isWholeOf({header.features.width, header.features.height}) && !region.isReduced();
    const foundation::Status decoded =
        header.features.has_animation
            ? withFirstFrame(bytes, header,
                             [&](const std::uint32_t* canvas, int width) {
                                 // The reducer takes the region's rows top to bottom, each
                                 // starting at column region.x; on a 400-wide canvas, region.x 10
                                 // and y 5 start at word 5 × 400 + 10 = 2010.
                                 AreaReducer reducer({region.width, region.height}, pixels);
                                 for (int y = region.y; y < region.y + region.height; ++y) {
                                     reducer.addRow(canvas + std::size_t(y) * width + region.x);
                                 }
                             })
            : decodeStill(bytes, header, pixels, whole ? nullptr : &region);
    if (!decoded) {
        return decoded.error();
    }
    return bitmap;
}

// An animation's canvas is transparent wherever its first frame does not reach, whatever its flags say.
bool isOpaque(const Header& header, const Bitmap& decoded)
{
    // A still without the alpha flag is opaque with no scan; any alpha flag makes the result
    // non-opaque; an animation without alpha has its pixels scanned.
    return !header.features.has_alpha && (!header.features.has_animation || decoded.isEveryPixelOpaque());
}

} // namespace

// A WebP file is a RIFF container with "RIFF" at bytes 0–3, a size at 4–7 that is not checked
// here, and "WEBP" at 8–11, so fewer than 12 bytes never match.
bool looksLikeWebP(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

foundation::Result<std::shared_ptr<const Image>> decodeWebP(std::span<const std::uint8_t> bytes, double scale)
{
    auto header = readHeader(bytes);
    if (!header) {
        return header.error();
    }
    const PixelSize whole{header->features.width, header->features.height};
    // The region covers the whole picture with an output equal to its size, so a still picture
    // takes decodeStill's path without cropping or scaling.
    auto bitmap = decodeRegion(bytes, *header, FillRegion{0, 0, whole.width, whole.height, whole});
    if (!bitmap) {
        return bitmap.error();
    }
    const bool opaque = isOpaque(*header, **bitmap);
    // A scale of zero or less is taken as 1.
    return Image::withBitmap(std::move(*bitmap), scale > 0 ? scale : 1, opaque);
}

foundation::Result<std::shared_ptr<const Image>> decodeWebPForView(std::span<const std::uint8_t> bytes,
                                                                   PixelSize view, Fitting fitting)
{
    auto header = readHeader(bytes);
    if (!header) {
        return header.error();
    }
    const FillRegion region =
        FillRegion::of({header->features.width, header->features.height}, view, fitting);
    auto bitmap = decodeRegion(bytes, *header, region);
    if (!bitmap) {
        return bitmap.error();
    }
    const bool opaque = isOpaque(*header, **bitmap);
    // The image is given the region's source width and height as its size, while its bitmap holds
    // the region's output pixels.
    return Image::withBitmapOfSize(std::move(*bitmap), Size{double(region.width), double(region.height)},
                                   opaque);
}

} // namespace graphics
