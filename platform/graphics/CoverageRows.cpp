/*
 * Writes rows of colours scaled by coverage, taken from the top byte of each mask word. Each row
 * either replaces the output or is composited over it. CoverageRows picks its instruction set once
 * at construction and sends each row to a portable loop or, on x86 with AVX2, to an AVX2 version.
 * In replace mode the AVX2 version uses non-temporal stores, which the destructor fences. A step
 * of 0 repeats colors[0] across the row.
 */
#include "platform/graphics/CoverageRows.h"

#include "platform/graphics/PixelArithmetic.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace graphics {

namespace {

// Without branches inside a block, so that the compiler can vectorise it for whichever instruction set
// the function it is inlined into targets. Blocks without coverage (most of a line of text) are
// skipped.
[[gnu::always_inline]] inline void coverRow(std::uint32_t* __restrict out,
                                            const std::uint32_t* __restrict mask,
                                            const std::uint32_t* __restrict colors, int step, int width,
                                            bool replace)
{
    // Each 16-pixel block ORs its mask words first. A zero top byte then means no pixel in the
    // block has coverage, so over mode skips the block, while replace still writes it as zeros.
    constexpr int block = 16;
    auto cover = [&](int from, int to) {
        if (replace) {
            for (int i = from; i < to; ++i) {
                out[i] = scaleByAlpha(colors[i * step], mask[i] >> 24);
            }
        } else {
            for (int i = from; i < to; ++i) {
                out[i] = sourceOver(scaleByAlpha(colors[i * step], mask[i] >> 24), out[i]);
            }
        }
    };
    int i = 0;
    for (; i + block <= width; i += block) {
        std::uint32_t any = 0;
        for (int k = 0; k < block; ++k) {
            any |= mask[i + k];
        }
        if ((any >> 24) != 0) {
            cover(i, i + block);
        } else if (replace) {
            std::fill(out + i, out + i + block, 0u);
        }
    }
    // The last width % 16 pixels are covered without that check.
    cover(i, width);
}

void coverRowPortable(std::uint32_t* __restrict out, const std::uint32_t* __restrict mask,
                      const std::uint32_t* __restrict colors, int step, int width, bool replace)
{
    coverRow(out, mask, colors, step, width, replace);
}

#if defined(__x86_64__) || defined(__i386__)

// AVX2 multiplies eight 32-bit lanes at once, which the SSE2 baseline cannot.
[[gnu::target("avx2")]] void coverRowAvx2(std::uint32_t* __restrict out, const std::uint32_t* __restrict mask,
                                          const std::uint32_t* __restrict colors, int step, int width)
{
    // The over case: the same branchless loop, compiled for AVX2 by being inlined here.
    coverRow(out, mask, colors, step, width, false);
}

// The replace case: non-temporal stores, since a row written whole is not read back soon (a plain loop
// costs about 1.5 memcpy, for reading each line before writing it).
[[gnu::target("avx2")]] void coverRowStreamingAvx2(std::uint32_t* __restrict out,
                                                   const std::uint32_t* __restrict mask,
                                                   const std::uint32_t* __restrict colors, int step,
                                                   int width)
{
    int i = 0;
    // Single pixels until out sits on a 32-byte boundary, which _mm256_stream_si256 requires.
    for (; i < width && (reinterpret_cast<std::uintptr_t>(out + i) & 31) != 0; ++i) {
        out[i] = scaleByAlpha(colors[i * step], mask[i] >> 24);
    }
    // Each pixel is split into bytes 0 and 2 and bytes 1 and 3. Every channel then has 16 bits, so
    // multiplying by coverage up to 255 cannot spill into its neighbour.
    const __m256i lowBytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i highBytes = _mm256_set1_epi32(int(0xff00ff00u));
    const __m256i half = _mm256_set1_epi32(0x00800080);
    const __m256i single = _mm256_set1_epi32(int(colors[0]));
    for (; i + 8 <= width; i += 8) {
        const __m256i m =
            _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)), 24);
        const __m256i c =
            step == 0 ? single : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colors + i));
        // Divides by 255 with rounding, as (t + (t >> 8)) >> 8 after adding 128. For 255 * 255, t
        // = 65153, t >> 8 = 254, and (65153 + 254) >> 8 = 255.
        __m256i rb = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(c, lowBytes), m), half);
        rb = _mm256_and_si256(
            _mm256_srli_epi32(_mm256_add_epi32(rb, _mm256_and_si256(_mm256_srli_epi32(rb, 8), lowBytes)), 8),
            lowBytes);
        __m256i ag = _mm256_add_epi32(
            _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(c, 8), lowBytes), m), half);
        // Masking with highBytes keeps the results already in bytes 1 and 3, where green and alpha
        // belong, so no shift back is needed.
        ag = _mm256_and_si256(_mm256_add_epi32(ag, _mm256_and_si256(_mm256_srli_epi32(ag, 8), lowBytes)),
                              highBytes);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(rb, ag));
    }
    // The fewer than 8 pixels left over.
    for (; i < width; ++i) {
        out[i] = scaleByAlpha(colors[i * step], mask[i] >> 24);
    }
}

#endif

} // namespace

CoverageRows::CoverageRows(Write write) : write_(write), set_(activeInstructionSet()) {}

CoverageRows::~CoverageRows()
{
#if defined(__x86_64__) || defined(__i386__)
    if (set_ == InstructionSet::avx2 && write_ == Write::replace) {
        // A store fence orders the streamed rows before any later store once drawing with this
        // object ends.
        _mm_sfence();
    }
#endif
}

void CoverageRows::cover(std::uint32_t* out, const std::uint32_t* mask, const std::uint32_t* colors, int step,
                         int width) const
{
#if defined(__x86_64__) || defined(__i386__)
    if (set_ == InstructionSet::avx2) {
        if (write_ == Write::replace) {
            coverRowStreamingAvx2(out, mask, colors, step, width);
        } else {
            coverRowAvx2(out, mask, colors, step, width);
        }
        return;
    }
#endif
    coverRowPortable(out, mask, colors, step, width, write_ == Write::replace);
}

} // namespace graphics
