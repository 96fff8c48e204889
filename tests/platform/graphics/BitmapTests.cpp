#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace graphics;

// A bitmap over pixels owned elsewhere (a window's surface) draws into them, rows `stride` bytes apart,
// and leaves the padding at the end of each row alone; sizes and strides that cannot hold the pixels are
// refused.
TEST(Bitmap, WrapsPixelsOwnedElsewhere)
{
    constexpr int width = 6;
    constexpr int height = 4;
    constexpr int stride = 40; // 24 bytes of pixels, 16 of padding
    std::vector<std::uint32_t> memory(stride / 4 * height, 0xdeadbeefu);
    {
        auto wrapped = Bitmap::wrap(reinterpret_cast<std::uint8_t*>(memory.data()), width, height, stride);
        ASSERT_TRUE(wrapped) << wrapped.error().message;
        auto context = GraphicsContext::create(*wrapped, 1);
        context->setFillColor(Color::rgb(1, 0, 0));
        context->fillRect({0, 0, width, height});
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride / 4; ++x) {
            const std::uint32_t expected = x < width ? 0xffff0000u : 0xdeadbeefu;
            EXPECT_EQ(memory[std::size_t(y * stride / 4 + x)], expected) << x << "," << y;
        }
    }

    struct Refused {
        int width;
        int height;
        int stride;
    };
    for (const auto& c : {Refused{6, 4, 20}, Refused{6, 4, 26}, Refused{0, 4, 40}, Refused{6, -1, 40}}) {
        EXPECT_FALSE(
            Bitmap::wrap(reinterpret_cast<std::uint8_t*>(memory.data()), c.width, c.height, c.stride))
            << c.width << "x" << c.height << " by " << c.stride;
    }
    EXPECT_FALSE(Bitmap::wrap(nullptr, width, height, stride));
}
