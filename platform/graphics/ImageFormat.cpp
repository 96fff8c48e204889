/*
 * Identifies an encoded image format from each codec's signature test, taking the first match in
 * the order JPEG, PNG, WebP, and gives each format its file extension.
 */
#include "platform/graphics/ImageFormat.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/WebpCodec.h"

namespace graphics {

std::optional<ImageFormat> imageFormatOf(std::span<const std::uint8_t> bytes)
{
    if (looksLikeJPEG(bytes)) {
        return ImageFormat::jpeg;
    }
    if (looksLikePNG(bytes)) {
        return ImageFormat::png;
    }
    if (looksLikeWebP(bytes)) {
        return ImageFormat::webp;
    }
    return std::nullopt;
}

std::string_view fileExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::jpeg:
        return "jpg";
    case ImageFormat::png:
        return "png";
    case ImageFormat::webp:
        return "webp";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

} // namespace graphics
