#pragma once

#include <cstdint>

namespace graphics {

/*
 * An image drawn one pixel for one pixel, only moved by a fraction of a pixel, samples four neighbours
 * with the same weights everywhere: `weightX` and `weightY` (0 ... 127) are the sample's distance from
 * the left and upper neighbour in 128ths of a pixel, as Cairo's bilinear sampling measures it.
 *
 * One row of such sampling, scaled by `alpha` (0 ... 255) and composited over `out` (source-over):
 * out[i] gets the mix of upper[i], upper[i + 1], lower[i], lower[i + 1]. Both source rows must hold
 * width + 1 pixels. `opaque` tells that every pixel of the image is opaque, so that what shows through
 * is the same everywhere (nothing, at full alpha). Plain loops on 16-bit lanes, which compilers
 * vectorise on every architecture's baseline; where the CPU has AVX2 (InstructionSet), the sampling of
 * a full-screen page takes well under half the time, with the very same bytes.
 */
void shiftedRowOver(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int width,
                    std::uint32_t weightX, std::uint32_t weightY, std::uint32_t alpha, bool opaque);
// The same for an opaque image over pixels known to be all one colour `under` (premultiplied ARGB32):
// `out` is only written, not read.
void shiftedRowOnto(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int width,
                    std::uint32_t weightX, std::uint32_t weightY, std::uint32_t alpha, std::uint32_t under);

} // namespace graphics
