/*
 * Cross-dissolve rows over packed premultiplied ARGB32 words. mix blends one old and one fresh
 * pixel two channels per multiply. dissolveRow stores that mix straight into `out`.
 * dissolveRowOver picks one of four instantiations of overRow, by whether an old row exists and
 * whether alpha scaling is needed, and each of them composites the mix source-over onto what `out`
 * already holds.
 */
#include "platform/graphics/Dissolve.h"

#include "platform/graphics/PixelArithmetic.h"

namespace graphics {

namespace {

constexpr std::uint32_t lowBytes = 0x00ff00ffu;
constexpr std::uint32_t highBytes = 0xff00ff00u;

inline std::uint32_t mix(std::uint32_t old, std::uint32_t fresh, std::uint32_t keep, std::uint32_t weight)
{
    // Each 16-bit lane holds at most 255 × 256 + 128, so the two channels of a word never carry into
    // each other.
    const std::uint32_t rb = ((old & lowBytes) * keep + (fresh & lowBytes) * weight + 0x00800080u) >> 8;
    // The alpha and green channels are not shifted back down: masking with highBytes keeps bits
    // 8–15 and 24–31 of each lane, which is the same as shifting right by 8 and then left by 8.
    // Example: old 255, fresh 0, weight 128 gives 255 × 128 + 128 = 32768, and its high byte is
    // 128.
    const std::uint32_t ag =
        ((old >> 8) & lowBytes) * keep + ((fresh >> 8) & lowBytes) * weight + 0x00800080u;
    return (rb & lowBytes) | (ag & highBytes);
}

// One loop per case, so that each has no branch inside and vectorises.
template <bool haveOld, bool scaled>
void overRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict old,
             const std::uint32_t* __restrict fresh, int width, std::uint32_t weight, std::uint32_t alpha)
{
    // keep and weight always add up to 256, so a weight of 0 returns the old pixel and a weight of
    // 256 returns the fresh one.
    const std::uint32_t keep = 256 - weight;
    for (int x = 0; x < width; ++x) {
        // Without an old row the old pixel counts as 0 (clear), so the fresh pixel fades in alone.
        std::uint32_t source = mix(haveOld ? old[x] : 0, fresh[x], keep, weight);
        if constexpr (scaled) {
            source = scaleByAlpha(source, alpha);
        }
        // out[x] is read as the destination here, so `out` must hold valid premultiplied pixels
        // before the call.
        out[x] = sourceOver(source, out[x]);
    }
}

} // namespace

void dissolveRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict old,
                 const std::uint32_t* __restrict fresh, int width, std::uint32_t weight)
{
    const std::uint32_t keep = 256 - weight;
    // A null old row takes its own loop, so neither loop tests for null inside.
    if (!old) {
        for (int x = 0; x < width; ++x) {
            out[x] = mix(0, fresh[x], keep, weight);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        out[x] = mix(old[x], fresh[x], keep, weight);
    }
}

void dissolveRowOver(std::uint32_t* out, const std::uint32_t* old, const std::uint32_t* fresh, int width,
                     std::uint32_t weight, std::uint32_t alpha)
{
    // At an alpha of 255 or more the scaling step is left out altogether.
    if (alpha >= 255) {
        old ? overRow<true, false>(out, old, fresh, width, weight, alpha)
            : overRow<false, false>(out, old, fresh, width, weight, alpha);
    } else {
        old ? overRow<true, true>(out, old, fresh, width, weight, alpha)
            : overRow<false, true>(out, old, fresh, width, weight, alpha);
    }
}

} // namespace graphics
