#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using graphics::Bitmap;

// Every pixel of `bitmap` equals `value`.
bool allPixelsAre(const Bitmap& bitmap, std::uint32_t value)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = bitmap.row(y);
        if (!std::all_of(row, row + bitmap.width(), [value](std::uint32_t p) { return p == value; })) {
            return false;
        }
    }
    return true;
}

std::int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A new bitmap starts as its fill says, also where its memory was another bitmap's a moment ago (large
// buffers are reused).
TEST(Bitmap, StartsAsItsFillSaysWhateverItsMemoryHeldBefore)
{
    struct Case {
        std::string name;
        Bitmap::Fill fill;
        std::uint32_t expected;
    };
    const std::vector<Case> cases{
        {"clear", Bitmap::Fill::clear, 0x00000000u},
        {"opaque black", Bitmap::Fill::opaqueBlack, 0xff000000u},
    };
    for (const auto& size : {std::pair{16, 16}, std::pair{1170, 2532}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", " + std::to_string(size.first) + " x " + std::to_string(size.second));
            {
                auto used = Bitmap::create(size.first, size.second, Bitmap::Fill::uninitialized).value();
                for (int y = 0; y < used->height(); ++y) {
                    std::fill(used->row(y), used->row(y) + used->width(), 0x80402010u);
                }
            }
            auto fresh = Bitmap::create(size.first, size.second, c.fill).value();
            EXPECT_TRUE(allPixelsAre(*fresh, c.expected));
        }
    }
}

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
        auto context = graphics::GraphicsContext::create(*wrapped, 1);
        context->setFillColor(graphics::Color::rgb(1, 0, 0));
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

} // namespace

// Buffers let go are kept for reuse only up to a bound: one larger than that (a picture decoded whole)
// goes back to the system at once instead of lying idle.
TEST(Bitmap, ABufferTooLargeToKeepForReuseGoesBackToTheSystem)
{
    constexpr std::int64_t bytes = std::int64_t(8192) * 4096 * 4;
    const auto before = residentBytes();
    {
        auto picture = Bitmap::create(8192, 4096, Bitmap::Fill::opaqueBlack).value();
        ASSERT_GT(residentBytes() - before, bytes * 3 / 4);
    }
    EXPECT_LT(residentBytes() - before, bytes / 4);
}
