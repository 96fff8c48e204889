/*
 * Checks that WindowIcon::load turns a bundle's icon image into a width, a height and a flat
 * row-by-row list of 32-bit pixels with alpha in the top byte. It also checks that colour is
 * handed over unpremultiplied, and that a bundle with no icon fails with a message naming the
 * folder it searched.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/File.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "platform/shell/WindowIcon.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using shell::WindowIcon;

TEST(WindowIconTests, theShippedIconIsTheDesktopIconsSizeWithATransparentCornerAndAnOpaqueMiddle)
{
    // The bundle is the test resources directory, so this reads the shipped icon file and not one
    // written by the test.
    auto icon = WindowIcon::load(foundation::Bundle(testsupport::resourcesDirectory()));
    ASSERT_TRUE(icon) << icon.error().message;
    EXPECT_EQ(icon->width, 256);
    EXPECT_EQ(icon->height, 256);
    ASSERT_EQ(icon->pixels.size(), 256u * 256u);
    // pixels[0] is the top-left corner, and shifting right by 24 keeps only the alpha byte, so 0
    // means fully transparent.
    EXPECT_EQ(icon->pixels[0] >> 24, 0u);
    // 128 * 256 + 128 is row 128, column 128 of a 256-wide image stored row by row, which is its
    // middle.
    EXPECT_EQ(icon->pixels[128 * 256 + 128] >> 24, 255u);
}

TEST(WindowIconTests, partlyTransparentPixelsGoToTheWindowSystemWithStraightColour)
{
    testsupport::TemporaryDirectory folder;
    auto bitmap = graphics::Bitmap::create(2, 1);
    ASSERT_TRUE(bitmap);
    // Premultiplied: half-transparent pure red, and opaque blue.
    (*bitmap)->row(0)[0] = 0x80800000;
    (*bitmap)->row(0)[1] = 0xff0000ff;
    auto png = graphics::encodePNG(*graphics::Image::withBitmap(*bitmap, 1));
    ASSERT_TRUE(png);
    // The PNG is written where load looks for it, images/appIcon.png under the bundle folder.
    ASSERT_TRUE(foundation::File::writeAtomically(folder / "images" / "appIcon.png",
                                                  std::string(png->begin(), png->end()))
                    .ok());

    auto icon = WindowIcon::load(foundation::Bundle(folder.path()));
    ASSERT_TRUE(icon) << icon.error().message;
    ASSERT_EQ(icon->pixels.size(), 2u);
    // Premultiplied red 0x80 at alpha 0x80 is full red in straight colour, so the pixel comes back
    // as 0x80ff0000; the opaque blue needs no change.
    EXPECT_EQ(icon->pixels[0], 0x80ff0000u);
    EXPECT_EQ(icon->pixels[1], 0xff0000ffu);
}

TEST(WindowIconTests, aBundleWithoutTheIconSaysWhereItLooked)
{
    testsupport::TemporaryDirectory folder;
    auto icon = WindowIcon::load(foundation::Bundle(folder.path()));
    ASSERT_FALSE(icon);
    // The message only has to contain the bundle path somewhere, and it is printed if the check
    // fails.
    EXPECT_NE(icon.error().message.find(folder.path().string()), std::string::npos) << icon.error().message;
}

} // namespace
