#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ShiftedImage.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

using namespace graphics;

// An image moved by a fraction of a pixel and sampled row by row gives what Cairo gives drawing it there,
// to within the rounding of the weights: every offset, with and without alpha, over what lies beneath,
// for an image with translucent pixels and for an opaque one.
TEST(ShiftedImage, RowsMatchCairoDrawingTheMovedImage)
{
    constexpr int width = 21;
    constexpr int height = 9;
    std::mt19937 random(5);
    auto image = Bitmap::create(width, height, Bitmap::Fill::uninitialized).value();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = random() % 4 == 0 ? random() % 256 : 255;
            std::uint32_t pixel = a << 24;
            for (int shift : {16, 8, 0}) {
                pixel |= (a == 0 ? 0 : std::uint32_t(random()) % (a + 1)) << shift;
            }
            image->row(y)[x] = pixel;
        }
    }
    cairo_surface_mark_dirty(image->surface());
    // The same picture made opaque: at full alpha it is copied rather than composited.
    auto opaque = image->copy();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = opaque->row(y)[x];
            opaque->row(y)[x] = (pixel >> 24) == 255 ? pixel : 0xff000000u | (pixel & 0x00ffffffu) / 2;
        }
    }
    cairo_surface_mark_dirty(opaque->surface());
    for (double dx : {0.0, 0.3, 0.5, 0.97}) {
        for (double dy : {0.0, 0.25, 0.6}) {
            for (const auto& [opaquePicture, alpha] :
                 {std::pair{false, 1.0}, std::pair{false, 0.4}, std::pair{true, 1.0}, std::pair{true, 0.4}}) {
                const auto& picture = opaquePicture ? opaque : image;
                auto cairoFrame = Bitmap::create(width + 2, height + 2).value();
                for (int y = 0; y < cairoFrame->height(); ++y) {
                    for (int x = 0; x < cairoFrame->width(); ++x) {
                        cairoFrame->row(y)[x] =
                            0xff000000u | std::uint32_t(x * 9) << 8 | std::uint32_t(y * 20);
                    }
                }
                auto ours = cairoFrame->copy();
                cairo_surface_mark_dirty(cairoFrame->surface());
                cairo_t* cr = cairo_create(cairoFrame->surface());
                cairo_translate(cr, dx, dy);
                cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture->surface());
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
                cairo_set_source(cr, pattern);
                cairo_paint_with_alpha(cr, alpha);
                cairo_pattern_destroy(pattern);
                cairo_destroy(cr);
                cairo_surface_flush(cairoFrame->surface());

                // Pixel x samples the image at x - dx: between columns x - 1 and x when moved at all.
                const int firstX = dx > 0 ? 1 : 0;
                const int firstY = dy > 0 ? 1 : 0;
                const auto weightX = std::uint32_t(std::lround((dx > 0 ? 1 - dx : 0) * 65536)) >> 9 & 0x7f;
                const auto weightY = std::uint32_t(std::lround((dy > 0 ? 1 - dy : 0) * 65536)) >> 9 & 0x7f;
                const auto alpha8 = std::uint32_t(alpha * 65535.0) >> 8;
                const int columns = width - 1;
                for (int y = firstY; y < height - 1; ++y) {
                    const int top = y - firstY;
                    shiftedRowOver(ours->row(y) + firstX, picture->row(top), picture->row(top + 1), columns,
                                   weightX, weightY, alpha8, opaquePicture);
                    // Over a row all of one colour, which then needs not be read: the same pixels.
                    if (opaquePicture) {
                        const std::uint32_t under = 0xff000000u | std::uint32_t(y * 20);
                        std::vector<std::uint32_t> known(static_cast<std::size_t>(columns));
                        std::vector<std::uint32_t> read(static_cast<std::size_t>(columns), under);
                        shiftedRowOnto(known.data(), picture->row(top), picture->row(top + 1), columns,
                                       weightX, weightY, alpha8, under);
                        shiftedRowOver(read.data(), picture->row(top), picture->row(top + 1), columns,
                                       weightX, weightY, alpha8, true);
                        ASSERT_EQ(known, read)
                            << "dx " << dx << " dy " << dy << " alpha " << alpha << " row " << y;
                    }
                }
                for (int y = firstY; y < height - 1; ++y) {
                    for (int x = firstX; x < firstX + columns; ++x) {
                        for (int shift : {24, 16, 8, 0}) {
                            const int a = int((ours->pixel(x, y) >> shift) & 0xff);
                            const int b = int((cairoFrame->pixel(x, y) >> shift) & 0xff);
                            ASSERT_LE(std::abs(a - b), 2)
                                << "dx " << dx << " dy " << dy << " alpha " << alpha << " opaque "
                                << opaquePicture << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}
