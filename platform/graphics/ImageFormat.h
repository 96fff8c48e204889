#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace graphics {

// The encoded formats the decoders read and the photo album keeps as they are.
enum class ImageFormat { jpeg, png, webp };

// By signature, never by a file or URL name, which may lie.
std::optional<ImageFormat> imageFormatOf(std::span<const std::uint8_t> bytes);
// The file-name extension a file of the format gets, without the dot.
std::string_view fileExtension(ImageFormat format);

} // namespace graphics
