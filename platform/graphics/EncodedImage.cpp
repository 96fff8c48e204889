/*
 * Keeps an image's encoded bytes in an unnamed file when one can be made, and otherwise in memory;
 * bytes() reads them back from whichever of the two holds them.
 */
#include "platform/graphics/EncodedImage.h"

namespace graphics {

std::shared_ptr<const EncodedImage> EncodedImage::keep(ImageFormat format, std::vector<std::uint8_t> bytes)
{
    auto kept = std::make_shared<EncodedImage>(Private{}, format);
    // When no file can be created, `bytes` still holds the data and moves into inMemory_.
    if (auto file = foundation::UnnamedFile::create(bytes)) {
        kept->file_ = std::move(*file);
    } else {
        kept->inMemory_ = std::move(bytes);
    }
    return kept;
}

foundation::Result<std::vector<std::uint8_t>> EncodedImage::bytes() const
{
    if (file_) {
        return file_->read();
    }
    return inMemory_;
}

} // namespace graphics
