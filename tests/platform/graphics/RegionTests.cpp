/*
 * Tests PixelRect's outward and inward rounding of fractional rectangles, and Region's add,
 * subtract and intersect. Results are checked pixel by pixel against a plain reference: covers
 * asks whether a 1×1 pixel lies in the region's rectangles, and inAny asks the same of a list of
 * rectangles. add may merge rectangles and is capped at maximumRects, but it must not lose pixels.
 * subtract and intersect must be exact, and a subtraction that would leave more than
 * maximumFragments pieces must be refused with the region left unchanged.
 */
#include "platform/graphics/Region.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using graphics::PixelRect;
using graphics::Region;

namespace {

bool covers(const Region& region, int x, int y)
{
    for (const auto& rect : region.rects()) {
        if (rect.contains({x, y, 1, 1})) {
            return true;
        }
    }
    return false;
}

bool inAny(const std::vector<PixelRect>& rects, int x, int y)
{
    for (const auto& rect : rects) {
        if (rect.contains({x, y, 1, 1})) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(PixelRect, RoundsOutwardAndInwardWithinArithmeticNoise)
{
    struct Case {
        graphics::Rect rect;
        PixelRect enclosing;
        PixelRect inside;
    };
    // In the first case, x runs from 1.5 to 4.5, which encloses as 1..5 (width 4) and fits inside
    // as 2..4 (width 2). y runs from 2.25 to 3.25, which encloses as 2..4 and has no whole pixel
    // inside, so the inside height is 0.
    const std::vector<Case> cases{
        {{1.5, 2.25, 3, 1}, {1, 2, 4, 2}, {2, 3, 2, 0}},
        {{3, 4, 5, 6}, {3, 4, 5, 6}, {3, 4, 5, 6}},
        // 10.2 / 3 * 3 lands a hair off the whole pixel.
        {{10.2 / 3 * 3 - 0.2, 9.999999999, 2.0000000001, 1}, {10, 10, 2, 1}, {10, 10, 2, 1}},
        {{0, 0, 0, 5}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PixelRect::enclosing(c.rect), c.enclosing) << c.rect.minX() << "," << c.rect.minY();
        // For an empty inside rectangle only the area is compared, since the test does not pin
        // down where an empty rectangle sits.
        EXPECT_EQ(PixelRect::inside(c.rect).area(), c.inside.area()) << c.rect.minX() << "," << c.rect.minY();
        if (!c.inside.isEmpty()) {
            EXPECT_EQ(PixelRect::inside(c.rect), c.inside);
        }
    }
}

// Whatever merging `add` does, every pixel it was given stays in the region, and it keeps few rectangles.
TEST(Region, AddKeepsEveryPixelInAFewRectangles)
{
    struct Case {
        std::string what;
        std::vector<PixelRect> added;
        std::size_t rectCount;
    };
    std::vector<PixelRect> scattered;
    for (int i = 0; i < 12; ++i) {
        // Twelve 5×5 squares, 20 apart along x, on rows at y 0, 30 and 60, with no two touching.
        // The expected count is the cap itself.
        scattered.push_back({i * 20, (i % 3) * 30, 5, 5});
    }
    const std::vector<Case> cases{
        {"side by side, same height: one", {{0, 0, 10, 10}, {10, 0, 5, 10}}, 1},
        {"one inside another: the outer", {{0, 0, 10, 10}, {2, 2, 3, 3}}, 1},
        {"apart: both", {{0, 0, 4, 4}, {50, 50, 4, 4}}, 2},
        {"empty ones: nothing", {{0, 0, 0, 4}, {3, 3, 4, 0}}, 0},
        {"many apart: capped", scattered, Region::maximumRects},
    };
    for (const auto& c : cases) {
        Region region;
        for (const auto& rect : c.added) {
            region.add(rect);
        }
        EXPECT_EQ(region.rects().size(), c.rectCount) << c.what;
        // The scan covers every case: the farthest square ends at x 225 and y 65.
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 250; ++x) {
                if (inAny(c.added, x, y)) {
                    ASSERT_TRUE(covers(region, x, y)) << c.what << " lost " << x << "," << y;
                }
            }
        }
    }
}

TEST(Region, SubtractAndIntersectAreExact)
{
    struct Case {
        std::string what;
        std::vector<PixelRect> start;
        std::vector<PixelRect> cuts;
        PixelRect clip; // empty: no intersection
    };
    const std::vector<Case> cases{
        {"a hole in the middle", {{0, 0, 20, 20}}, {{5, 5, 10, 10}}, {}},
        {"covered whole", {{2, 2, 5, 5}}, {{0, 0, 10, 10}}, {}},
        {"two cuts over two rectangles",
         {{0, 0, 10, 10}, {30, 0, 10, 10}},
         {{5, 0, 30, 4}, {0, 8, 40, 2}},
         {}},
        {"cut, then clipped", {{0, 0, 20, 20}}, {{0, 0, 20, 5}}, {10, 0, 30, 12}},
    };
    for (const auto& c : cases) {
        Region region;
        for (const auto& rect : c.start) {
            region.add(rect);
        }
        for (const auto& cut : c.cuts) {
            region.subtract(cut);
        }
        if (!c.clip.isEmpty()) {
            region.intersect(c.clip);
        }
        for (int y = -2; y < 25; ++y) {
            for (int x = -2; x < 45; ++x) {
                // A pixel should be covered exactly when it is in a start rectangle, in no cut,
                // and inside the clip if there is one.
                const bool expected = inAny(c.start, x, y) && !inAny(c.cuts, x, y) &&
                                      (c.clip.isEmpty() || c.clip.contains({x, y, 1, 1}));
                ASSERT_EQ(covers(region, x, y), expected) << c.what << " at " << x << "," << y;
            }
        }
        // The region must be empty exactly when its bounds are empty.
        EXPECT_EQ(region.isEmpty(), region.bounds().isEmpty()) << c.what;
    }
}

// Holes cut one after another: each subtraction is exact and says so, until one would leave more pieces
// than a region keeps; that one leaves the region as it was and says it did.
TEST(Region, ASubtractionThatWouldCutTooFinelyLeavesTheRegionAndSaysSo)
{
    // The 400 holes are 2×2, one per 20×20 cell of the square, each 5 pixels in from its cell's
    // corner, so no two holes touch. Each cut therefore adds pieces until the cap is reached.
    Region region(PixelRect{0, 0, 400, 400});
    bool refused = false;
    for (int i = 0; i < 400 && !refused; ++i) {
        const PixelRect hole{(i % 20) * 20 + 5, (i / 20) * 20 + 5, 2, 2};
        const auto before = region.rects();
        // subtract returns true when it made an exact cut. On true, no part of the hole may be
        // left.
        if (region.subtract(hole)) {
            ASSERT_FALSE(region.intersects(hole)) << "hole " << i;
        } else {
            refused = true;
            EXPECT_EQ(region.rects(), before) << "hole " << i;
        }
        // The cap must hold after every step, whether the cut was accepted or refused.
        ASSERT_LE(region.rects().size(), Region::maximumFragments);
    }
    // 400 holes must be enough to reach the cap; the test fails if none is refused.
    EXPECT_TRUE(refused);
}
