#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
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

} // namespace
