#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Dissolve.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace graphics;

namespace {

std::uint32_t channel(std::uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xff;
}

// A premultiplied pixel: colour channels never above alpha.
std::uint32_t premultiplied(std::mt19937& random)
{
    std::uniform_int_distribution<std::uint32_t> byte(0, 255);
    const std::uint32_t a = random() % 3 == 0 ? 255 : byte(random);
    std::uint32_t pixel = a << 24;
    for (int shift : {16, 8, 0}) {
        pixel |= (a == 0 ? 0 : byte(random) % (a + 1)) << shift;
    }
    return pixel;
}

std::vector<std::uint32_t> row(std::mt19937& random, int width)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width));
    for (auto& pixel : pixels) {
        pixel = premultiplied(random);
    }
    return pixels;
}

} // namespace

TEST(Dissolve, MixesEveryChannelByTheWeight)
{
    struct Case {
        std::uint32_t old;
        std::uint32_t fresh;
        std::uint32_t weight;
        std::uint32_t expected;
    };
    const std::vector<Case> cases{
        {0xffff0000u, 0xff0000ffu, 0, 0xffff0000u},   // all old
        {0xffff0000u, 0xff0000ffu, 256, 0xff0000ffu}, // all new
        {0xffff0000u, 0xff0000ffu, 128, 0xff800080u}, // opaque stays opaque half way
        {0x00000000u, 0x80800000u, 64, 0x20200000u},  // what only the new row has fades in
        {0xff102030u, 0xff102030u, 77, 0xff102030u},  // the same content does not move
    };
    for (const auto& c : cases) {
        std::uint32_t out = 0;
        dissolveRow(&out, &c.old, &c.fresh, 1, c.weight);
        EXPECT_EQ(out, c.expected) << std::hex << c.old << " " << c.fresh << std::dec << " at " << c.weight;
    }
    // Without an old row the new one fades in from clear.
    const std::uint32_t fresh = 0xff4080c0u;
    std::uint32_t out = 0;
    dissolveRow(&out, nullptr, &fresh, 1, 128);
    EXPECT_EQ(out, 0x80204060u);
}

// The mixed row goes over the frame as Cairo would paint the mixed image with that alpha: same pixels,
// for every width (the vector loops and their tails) and with or without the old row.
TEST(Dissolve, OverMatchesCairoPaintingTheMixedRow)
{
    std::mt19937 random(11);
    for (int width : {1, 3, 8, 17, 64}) {
        for (std::uint32_t weight : {0u, 1u, 100u, 255u, 256u}) {
            for (std::uint32_t alpha : {255u, 200u, 1u}) {
                for (bool withOld : {true, false}) {
                    const auto old = row(random, width);
                    const auto fresh = row(random, width);
                    const auto under = row(random, width);

                    std::vector<std::uint32_t> mixed(static_cast<std::size_t>(width));
                    dissolveRow(mixed.data(), withOld ? old.data() : nullptr, fresh.data(), width, weight);
                    auto source = Bitmap::create(width, 1).value();
                    auto target = Bitmap::create(width, 1).value();
                    std::copy(mixed.begin(), mixed.end(), source->row(0));
                    std::copy(under.begin(), under.end(), target->row(0));
                    cairo_surface_mark_dirty(source->surface());
                    cairo_surface_mark_dirty(target->surface());
                    cairo_t* cr = cairo_create(target->surface());
                    cairo_set_source_surface(cr, source->surface(), 0, 0);
                    cairo_paint_with_alpha(cr, alpha / 255.0);
                    cairo_destroy(cr);
                    cairo_surface_flush(target->surface());

                    auto out = under;
                    dissolveRowOver(out.data(), withOld ? old.data() : nullptr, fresh.data(), width, weight,
                                    alpha);
                    for (int x = 0; x < width; ++x) {
                        for (int shift : {24, 16, 8, 0}) {
                            const auto ours = channel(out[std::size_t(x)], shift);
                            const auto cairos = channel(target->row(0)[x], shift);
                            // Cairo turns the alpha into its own fixed point; one step either way.
                            ASSERT_LE(std::abs(int(ours) - int(cairos)), alpha == 255 ? 0 : 1)
                                << "width " << width << " weight " << weight << " alpha " << alpha << " x "
                                << x << " shift " << shift;
                        }
                    }
                }
            }
        }
    }
}
