#include "platform/graphics/ShiftedImage.h"

#include <algorithm>
#include <vector>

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

template <Onto onto>
void sample(Byte* out, const Byte* upper, const Byte* lower, int bytes, Half weightX, Half weightY,
            Half alpha, const Byte* shown = nullptr)
{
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
