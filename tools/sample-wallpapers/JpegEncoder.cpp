/*
 * Turns a packed RGB byte buffer into JPEG bytes with libjpeg-turbo, checking the buffer size
 * first and returning each failure as a Result message that carries the image size.
 */
#include "tools/sample-wallpapers/JpegEncoder.h"

#include <memory>
#include <string>
#include <turbojpeg.h>

namespace samplewallpapers {

foundation::Result<std::vector<unsigned char>> JpegEncoder::encode(const std::vector<unsigned char>& rgb,
                                                                   int width, int height, int quality)
{
    auto size = std::to_string(width) + " x " + std::to_string(height);
    // Exactly three bytes per pixel are required: a 2 × 3 image needs 18 bytes, and a zero or
    // negative side is refused before any encoder exists.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        return foundation::Result<std::vector<unsigned char>>::failure("JPEG encoding of " + size +
                                                                       ": pixel buffer has the wrong size");
    }
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    if (!handle) {
        return foundation::Result<std::vector<unsigned char>>::failure(
            "JPEG encoding: cannot start the encoder");
    }
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    // A pitch of 0 means rows are packed at width × 3 bytes; the library allocates the output
    // buffer itself.
    int status = tjCompress2(handle.get(), rgb.data(), width, 0, height, TJPF_RGB, &output, &outputSize,
                             TJSAMP_420, quality, 0);
    // Taken over before the status check so the library's buffer is released on both the failure
    // and the success return.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(output, tjFree);
    if (status != 0) {
        return foundation::Result<std::vector<unsigned char>>::failure("JPEG encoding of " + size + ": " +
                                                                       tjGetErrorStr2(handle.get()));
    }
    return std::vector<unsigned char>(output, output + outputSize);
}

} // namespace samplewallpapers
