#pragma once

#include <cstdint>

namespace graphics {

/*
 * Rows of a cross-dissolve on premultiplied ARGB32 pixels. Every channel becomes
 * (old × (256 − weight) + fresh × weight + 128) / 256, so two opaque rows stay opaque all the way and
 * what only one of them covers fades in or out alone; a missing old row counts as clear. `weight` is
 * 0 ... 256.
 *
 * Plain loops on 32-bit words, two channels per multiply, which compilers vectorise on every
 * architecture's baseline instruction set.
 */
void dissolveRow(std::uint32_t* out, const std::uint32_t* old, const std::uint32_t* fresh, int width,
                 std::uint32_t weight);
// The mixed row scaled by `alpha` (0 ... 255) and composited over what `out` holds (source-over), with
// the rounding Cairo's own painting uses.
void dissolveRowOver(std::uint32_t* out, const std::uint32_t* old, const std::uint32_t* fresh, int width,
                     std::uint32_t weight, std::uint32_t alpha);

} // namespace graphics
