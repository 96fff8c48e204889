/*
 * Tests Letterbox, which fits a screen measured in points into a window measured in pixels. fit
 * picks the largest scale that keeps the aspect ratio and centres the scaled screen, leaving bars
 * on the spare sides. The resulting box maps window pixels back to points and tells the screen
 * apart from the bars. atScale builds a box at a given scale.
 */
#include "platform/shell/Letterbox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(Letterbox, FitsTheScreenCentredWithItsAspectRatioKept)
{
    struct Case {
        std::string what;
        int windowWidth, windowHeight;
        double scale;
        graphics::PixelRect content;
    };
    const graphics::Size phone{390, 844};
    // In "smaller and wide" the scale is min(600/390, 422/844) = 0.5, giving a width of 195 and x
    // = (600 - 195) / 2 = 202.5, shown as 202. In the last case 390 × 900/844 ≈ 415.9 becomes 416,
    // leaving 92 on each side.
    const std::vector<Case> cases{
        {"exactly twice the screen", 780, 1688, 2, {0, 0, 780, 1688}},
        {"wider: bars left and right", 1000, 844, 1, {305, 0, 390, 844}},
        {"taller: bars above and below", 390, 1000, 1, {0, 78, 390, 844}},
        {"smaller and wide", 600, 422, 0.5, {202, 0, 195, 422}},
        {"a fraction that rounds", 600, 900, 900.0 / 844, {92, 0, 416, 900}},
    };
    for (const auto& c : cases) {
        const auto box = shell::Letterbox::fit(phone, c.windowWidth, c.windowHeight);
        EXPECT_DOUBLE_EQ(box.scale, c.scale) << c.what;
        EXPECT_EQ(box.content, c.content) << c.what;
    }
}

TEST(Letterbox, MapsWindowPixelsToPointsAndKnowsTheBars)
{
    // 1000/390 > 1688/844 = 2, so the scale is 2, the width is 780 and x = (1000 - 780) / 2 = 110.
    // The screen's last column is 889, and toPoints(500, 844) is ((500 - 110) / 2, 844 / 2) =
    // (195, 422).
    const auto box = shell::Letterbox::fit({390, 844}, 1000, 844 * 2);
    ASSERT_EQ(box.content, (graphics::PixelRect{110, 0, 780, 1688}));
    EXPECT_EQ(box.toPoints(110, 0), (graphics::Point{0, 0}));
    EXPECT_EQ(box.toPoints(110 + 390, 844), (graphics::Point{195, 422}));
    EXPECT_TRUE(box.contains(110, 0));
    EXPECT_TRUE(box.contains(889, 1687));
    EXPECT_FALSE(box.contains(109, 500)) << "the left bar";
    EXPECT_FALSE(box.contains(890, 500)) << "the right bar";

    // 844 × 1.3 = 1097.2 gives 1097 pixels, yet the scale stays 1.3 and is not recomputed from the
    // rounded size.
    const auto exact = shell::Letterbox::atScale({390, 844}, 1.3);
    EXPECT_EQ(exact.content, (graphics::PixelRect{0, 0, 507, 1097}));
    EXPECT_DOUBLE_EQ(exact.scale, 1.3) << "the starting scale is kept exactly";
}

} // namespace
