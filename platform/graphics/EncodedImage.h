#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/UnnamedFile.h"
#include "platform/graphics/ImageFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace graphics {

/*
 * The file an image was decoded from, as it was published: what the photo album writes instead of
 * encoding the pixels again.
 *
 * It is kept in a file without a name (foundation::UnnamedFile), not in memory. It is read again only
 * when the user saves the picture, and in memory it would cost more than the pixels shown: a gallery
 * page of an 8192 x 8192 photo holds a screen of pixels and a 15 MB file, and the gallery keeps about
 * ten pages. On storage the kernel keeps it cached while there is room and writes it out when memory
 * is wanted; it goes when the last image holding it goes. Where no such file can be made (no writable
 * temporary folder, a full disk), the bytes stay in memory, so saving still writes them as published.
 */
class EncodedImage {
public:
    static std::shared_ptr<const EncodedImage> keep(ImageFormat format, std::vector<std::uint8_t> bytes);

    ImageFormat format() const { return format_; }
    std::size_t size() const { return file_ ? file_->size() : inMemory_.size(); }
    foundation::Result<std::vector<std::uint8_t>> bytes() const;

private:
    struct Private {};

public:
    EncodedImage(Private, ImageFormat format) : format_(format) {}

private:
    ImageFormat format_;
    std::optional<foundation::UnnamedFile> file_;
    std::vector<std::uint8_t> inMemory_;
};

} // namespace graphics
