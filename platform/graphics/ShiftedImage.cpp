#include "platform/graphics/ShiftedImage.h"

#include "platform/graphics/InstructionSet.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace graphics {

namespace {

using Byte = std::uint8_t;
using Half = std::uint16_t;

// Every step fits in 16 bits (255 × 128 for a mix, 255 × 255 + 128 + 254 for a product), so that
// compilers use 16-bit lanes: eight channels per multiply on the baseline instruction sets.
inline Half mix(Half a, Half b, Half weight)
{
    return Half(Half(Half(a * Half(128 - weight)) + Half(b * weight)) >> 7);
}

// x × m / 255, rounded exactly.
inline Half times(Half x, Half m)
{
    const Half t = Half(Half(x * m) + 128);
    return Half(Half(t + Half(t >> 8)) >> 8);
}

enum class Onto { replace, fade, known, over };

// Channel by channel: the sample, then what it does to the frame. `replace` writes it as it is, `fade`
// lets the frame show through by the same share everywhere, `known` adds what shows through of a known
// colour (`shown`, already faded, channel by channel), `over` writes into `out` only the faded sample, for
// a pass that knows each pixel's alpha.
template <bool vertical, Onto onto>
void sampleRow(Byte* __restrict out, const Byte* __restrict upper, const Byte* __restrict lower, int bytes,
               Half weightX, Half weightY, Half alpha, const Byte* __restrict shown)
{
    const Half through = Half(255 - alpha);
    for (int k = 0; k < bytes; ++k) {
        Half left = upper[k];
        Half right = upper[k + 4];
        if constexpr (vertical) {
            left = mix(left, lower[k], weightY);
            right = mix(right, lower[k + 4], weightY);
        }
        const Half value = mix(left, right, weightX);
        if constexpr (onto == Onto::replace) {
            out[k] = Byte(value);
        } else if constexpr (onto == Onto::fade) {
            out[k] = Byte(times(value, alpha) + times(out[k], through));
        } else if constexpr (onto == Onto::known) {
            out[k] = Byte(times(value, alpha) + shown[k]);
        } else {
            out[k] = Byte(times(value, alpha));
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)

// x × m / 255 on 16-bit lanes: (x × m + 128) × 257 / 65536 is exactly what `times` gives.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i timesAvx2(__m256i x, __m256i m)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, m), _mm256_set1_epi16(128)),
                              _mm256_set1_epi16(257));
}

// Bytes a and b mixed as `mix` does, in 16-bit lanes, for the halves that unpacking gives: one
// multiply-add of byte pairs against (128 − weight, weight), whose signed bytes hold a weight of 1 to
// 127 (0 is no mix at all).
[[gnu::target("avx2"), gnu::always_inline]] inline void mixAvx2(__m256i a, __m256i b, Half weight,
                                                                __m256i& low, __m256i& high)
{
    if (weight == 0) {
        low = _mm256_unpacklo_epi8(a, _mm256_setzero_si256());
        high = _mm256_unpackhi_epi8(a, _mm256_setzero_si256());
        return;
    }
    const __m256i pair = _mm256_set1_epi16(short(weight << 8 | (128 - weight)));
    low = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), pair), 7);
    high = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), pair), 7);
}

// 16-bit lanes mixed as `mix` does.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i mixWordsAvx2(__m256i a, __m256i b, Half weight)
{
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_set1_epi16(short(128 - weight))),
                                         _mm256_mullo_epi16(b, _mm256_set1_epi16(short(weight))));
    return _mm256_srli_epi16(sum, 7);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i loadAvx2(const Byte* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The same bytes as sampleRow, 32 at a time. Unpacking and packing work within 128-bit halves, so the
// bytes come back in their order.
template <bool vertical, Onto onto>
[[gnu::target("avx2")]] void sampleRowAvx2(Byte* __restrict out, const Byte* __restrict upper,
                                           const Byte* __restrict lower, int bytes, Half weightX,
                                           Half weightY, Half alpha, const Byte* __restrict shown)
{
    const __m256i alphaWords = _mm256_set1_epi16(short(alpha));
    const __m256i throughWords = _mm256_set1_epi16(short(255 - alpha));
    int k = 0;
    for (; k + 32 <= bytes; k += 32) {
        __m256i low;
        __m256i high;
        if constexpr (vertical) {
            mixAvx2(loadAvx2(upper + k), loadAvx2(lower + k), weightY, low, high);
            if (weightX != 0) {
                __m256i rightLow;
                __m256i rightHigh;
                mixAvx2(loadAvx2(upper + k + 4), loadAvx2(lower + k + 4), weightY, rightLow, rightHigh);
                low = mixWordsAvx2(low, rightLow, weightX);
                high = mixWordsAvx2(high, rightHigh, weightX);
            }
        } else {
            mixAvx2(loadAvx2(upper + k), loadAvx2(upper + k + 4), weightX, low, high);
        }
        auto* target = reinterpret_cast<__m256i*>(out + k);
        if constexpr (onto == Onto::replace) {
            _mm256_storeu_si256(target, _mm256_packus_epi16(low, high));
            continue;
        }
        __m256i value = _mm256_packus_epi16(timesAvx2(low, alphaWords), timesAvx2(high, alphaWords));
        if constexpr (onto == Onto::fade) {
            const __m256i frame = _mm256_loadu_si256(target);
            const __m256i zero = _mm256_setzero_si256();
            value = _mm256_add_epi8(
                value, _mm256_packus_epi16(timesAvx2(_mm256_unpacklo_epi8(frame, zero), throughWords),
                                           timesAvx2(_mm256_unpackhi_epi8(frame, zero), throughWords)));
        } else if constexpr (onto == Onto::known) {
            value = _mm256_add_epi8(value, loadAvx2(shown + k));
        }
        _mm256_storeu_si256(target, value);
    }
    sampleRow<vertical, onto>(out + k, upper + k, vertical ? lower + k : nullptr, bytes - k, weightX, weightY,
                              alpha, onto == Onto::known ? shown + k : nullptr);
}

#endif

template <Onto onto>
void sample(Byte* out, const Byte* upper, const Byte* lower, int bytes, Half weightX, Half weightY,
            Half alpha, const Byte* shown = nullptr)
{
#if defined(__x86_64__) || defined(__i386__)
    if (activeInstructionSet() == InstructionSet::avx2) {
        weightY == 0 ? sampleRowAvx2<false, onto>(out, upper, lower, bytes, weightX, weightY, alpha, shown)
                     : sampleRowAvx2<true, onto>(out, upper, lower, bytes, weightX, weightY, alpha, shown);
        return;
    }
#endif
    // A move along one axis only (a page that slides sideways) needs no second row.
    weightY == 0 ? sampleRow<false, onto>(out, upper, lower, bytes, weightX, weightY, alpha, shown)
                 : sampleRow<true, onto>(out, upper, lower, bytes, weightX, weightY, alpha, shown);
}

// Scratch rows, reused from call to call.
struct Scratch {
    std::vector<std::uint32_t> source;
    std::vector<std::uint32_t> through;

    void reserve(int width)
    {
        if (source.size() < std::size_t(width)) {
            source.resize(std::size_t(width));
            through.resize(std::size_t(width));
        }
    }
};

thread_local Scratch scratch;

} // namespace

void shiftedRowOver(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int width,
                    std::uint32_t weightX, std::uint32_t weightY, std::uint32_t alpha, bool opaque)
{
    const int bytes = width * 4;
    const auto* up = reinterpret_cast<const Byte*>(upper);
    const auto* down = reinterpret_cast<const Byte*>(lower);
    auto* frame = reinterpret_cast<Byte*>(out);
    const auto wx = Half(weightX);
    const auto wy = Half(weightY);
    const auto a = Half(alpha);
    if (opaque) {
        alpha >= 255 ? sample<Onto::replace>(frame, up, down, bytes, wx, wy, a)
                     : sample<Onto::fade>(frame, up, down, bytes, wx, wy, a);
        return;
    }
    scratch.reserve(width);
    auto* source = reinterpret_cast<Byte*>(scratch.source.data());
    sample<Onto::over>(source, up, down, bytes, wx, wy, a);
    // What of the frame shows through each pixel, once per channel.
    const std::uint32_t* __restrict sourceWords = scratch.source.data();
    std::uint32_t* __restrict throughWords = scratch.through.data();
    for (int i = 0; i < width; ++i) {
        const std::uint32_t through = 255 - (sourceWords[i] >> 24);
        throughWords[i] = through | through << 8 | through << 16 | through << 24;
    }
    Byte* __restrict target = frame;
    const Byte* __restrict sourceBytes = source;
    const Byte* __restrict through = reinterpret_cast<const Byte*>(throughWords);
    for (int k = 0; k < bytes; ++k) {
        target[k] = Byte(sourceBytes[k] + times(target[k], through[k]));
    }
}

void shiftedRowOnto(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int width,
                    std::uint32_t weightX, std::uint32_t weightY, std::uint32_t alpha, std::uint32_t under)
{
    // What shows through of the colour is the same in every pixel.
    scratch.reserve(width);
    const auto through = Half(255 - alpha);
    std::uint32_t shown = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        shown |= std::uint32_t(times(Half((under >> shift) & 0xff), through)) << shift;
    }
    std::fill(scratch.through.begin(), scratch.through.begin() + width, shown);
    sample<Onto::known>(reinterpret_cast<Byte*>(out), reinterpret_cast<const Byte*>(upper),
                        reinterpret_cast<const Byte*>(lower), width * 4, Half(weightX), Half(weightY),
                        Half(alpha), reinterpret_cast<const Byte*>(scratch.through.data()));
}

} // namespace graphics
