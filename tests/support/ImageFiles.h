#pragma once

#include "platform/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// A picture whose every part differs from its neighbours at a coarse scale and that is smooth in
// between: red grows to the right, green downwards, and blue marks squares of an 8 x 8 board, so a
// crop or a reduction that is off shows, while one that is right matches away from the squares' edges.
graphics::ImagePtr boardPicture(int width, int height, double alpha = 1);

// A large grey file, black on the left to white on the right: JPEG and PNG of any size (PNG made row by
// row), lossy WebP up to the format's 16383 a side.
std::vector<std::uint8_t> largeGreyFile(graphics::ImageFormat format, int width, int height);

// A JPEG file of an opaque image through libjpeg-turbo's encoder, with its chroma subsampling
// (`subsampling` is one of TurboJPEG's TJSAMP_ values), baseline or progressive.
std::vector<std::uint8_t> jpegFile(const graphics::Image& image, int subsampling, bool progressive);

// WebP files of an image, made with libwebp's encoder (the application only decodes WebP).
enum class WebpKind { lossy, lossless, animated };
// `animated`: two frames, the image then its colours inverted, so a decoder that shows the wrong
// frame shows.
std::vector<std::uint8_t> webpFile(const graphics::Image& image, WebpKind kind);
// An animation of two frames of `frame`, each at the top left of a larger canvas. Its flags say it has
// no alpha, as a muxer says of frames without any; the rest of the canvas is transparent all the same.
std::vector<std::uint8_t> webpAnimationOnLargerCanvas(const graphics::Image& frame, int canvasWidth,
                                                      int canvasHeight);

} // namespace testsupport
