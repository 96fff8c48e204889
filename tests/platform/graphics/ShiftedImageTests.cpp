#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ShiftedImage.h"
#include "tests/platform/graphics/EachInstructionSet.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace graphics;

namespace {

// How far the image is moved, in device pixels.
struct Shift {
    std::string name;
    double dx;
    double dy;
};

void PrintTo(const Shift& shift, std::ostream* out)
{
    *out << shift.name;
}

const Shift shifts[] = {
    {"whole pixels", 0.0, 0.0},        {"sideways a little", 0.3, 0.0},
    {"sideways half", 0.5, 0.0},       {"sideways nearly one", 0.97, 0.0},
    {"down only", 0.0, 0.25},          {"both ways", 0.3, 0.6},
    {"half and a quarter", 0.5, 0.25}, {"nearly one both ways", 0.97, 0.6},
};

// Wide enough for several vector steps and a tail.
constexpr int width = 45;
constexpr int height = 9;

std::shared_ptr<Bitmap> translucentPicture()
{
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
    return image;
}

// The same picture made opaque: at full alpha it is copied rather than composited.
std::shared_ptr<Bitmap> opaquePicture(const Bitmap& translucent)
{
    auto opaque = translucent.copy();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = opaque->row(y)[x];
            opaque->row(y)[x] = (pixel >> 24) == 255 ? pixel : 0xff000000u | (pixel & 0x00ffffffu) / 2;
        }
    }
    cairo_surface_mark_dirty(opaque->surface());
    return opaque;
}

// Opaque, each row one colour when `uniformRows`, else a different one in every pixel.
std::shared_ptr<Bitmap> backdrop(bool uniformRows)
{
    auto frame = Bitmap::create(width + 2, height + 2).value();
    for (int y = 0; y < frame->height(); ++y) {
        for (int x = 0; x < frame->width(); ++x) {
            frame->row(y)[x] =
                0xff000000u | std::uint32_t(uniformRows ? 0 : x * 5) << 8 | std::uint32_t(y * 20);
        }
    }
    cairo_surface_mark_dirty(frame->surface());
    return frame;
}

// A frame as Cairo paints the picture over it, moved by (dx, dy).
std::shared_ptr<Bitmap> cairoPainting(const Bitmap& picture, double dx, double dy, double alpha,
                                      bool uniformRows)
{
    auto frame = backdrop(uniformRows);
    cairo_t* cr = cairo_create(frame->surface());
    cairo_translate(cr, dx, dy);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture.surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_flush(frame->surface());
    return frame;
}

// The rows sampled over the same backdrop: pixel x samples the image at x - dx, between columns x - 1
// and x when moved at all, so the first column and row are left out when moved; `known` paints onto
// each row's one colour without reading the frame (opaque pictures only).
std::shared_ptr<Bitmap> sampledPainting(const Bitmap& picture, bool opaque, double dx, double dy,
                                        double alpha, bool known)
{
    auto frame = backdrop(known);
    const int firstX = dx > 0 ? 1 : 0;
    const int firstY = dy > 0 ? 1 : 0;
    const auto weightX = std::uint32_t(std::lround((dx > 0 ? 1 - dx : 0) * 65536)) >> 9 & 0x7f;
    const auto weightY = std::uint32_t(std::lround((dy > 0 ? 1 - dy : 0) * 65536)) >> 9 & 0x7f;
    const auto alpha8 = std::uint32_t(alpha * 65535.0) >> 8;
    for (int y = firstY; y < height - 1; ++y) {
        const int top = y - firstY;
        std::uint32_t* out = frame->row(y) + firstX;
        if (known) {
            // Every pixel of this row of the backdrop has the colour of its first one.
            const std::uint32_t under = frame->row(y)[0];
            for (int x = 0; x < width - 1; ++x) {
                out[x] = 0xdeadbeefu; // only written, never read
            }
            shiftedRowOnto(out, picture.row(top), picture.row(top + 1), width - 1, weightX, weightY, alpha8,
                           under);
        } else {
            shiftedRowOver(out, picture.row(top), picture.row(top + 1), width - 1, weightX, weightY, alpha8,
                           opaque);
        }
    }
    return frame;
}

class ShiftedImageOnEachInstructionSet : public graphicstest::EachInstructionSet<Shift> {};

// An image moved by a fraction of a pixel and sampled row by row gives what Cairo gives drawing it there,
// to within the rounding of the weights, and every instruction set gives the very same bytes as the
// portable loops; nothing beside the row is written. With and without alpha, over what lies beneath,
// for an image with translucent pixels and for an opaque one, over a frame read or over a colour known.
TEST_P(ShiftedImageOnEachInstructionSet, RowsMatchCairoAndThePortableLoops)
{
    const auto [name, dx, dy] = testCase();
    const auto translucent = translucentPicture();
    const auto opaque = opaquePicture(*translucent);
    struct Paint {
        bool opaque;
        double alpha;
        bool known;
    };
    for (const auto& [isOpaque, alpha, known] :
         {Paint{false, 1.0, false}, Paint{false, 0.4, false}, Paint{true, 1.0, false},
          Paint{true, 0.4, false}, Paint{true, 0.004, false}, Paint{true, 1.0, true}, Paint{true, 0.4, true},
          Paint{true, 0.004, true}}) {
        const Bitmap& picture = isOpaque ? *opaque : *translucent;
        const auto ours = sampledPainting(picture, isOpaque, dx, dy, alpha, known);
        const auto cairo = cairoPainting(picture, dx, dy, alpha, known);
        const auto before = graphics::highestInstructionSet();
        graphics::setHighestInstructionSet(InstructionSet::portable);
        const auto portable = sampledPainting(picture, isOpaque, dx, dy, alpha, known);
        graphics::setHighestInstructionSet(before);

        const auto original = backdrop(known);
        const int firstX = dx > 0 ? 1 : 0;
        const int firstY = dy > 0 ? 1 : 0;
        for (int y = 0; y < ours->height(); ++y) {
            for (int x = 0; x < ours->width(); ++x) {
                const auto where = "alpha " + std::to_string(alpha) +
                                   (isOpaque ? " opaque" : " translucent") +
                                   (known ? " onto a known colour" : "") + " at " + std::to_string(x) + "," +
                                   std::to_string(y);
                ASSERT_EQ(ours->pixel(x, y), portable->pixel(x, y)) << where;
                const bool sampled = x >= firstX && x < firstX + width - 1 && y >= firstY && y < height - 1;
                if (!sampled) {
                    ASSERT_EQ(ours->pixel(x, y), original->pixel(x, y))
                        << "written beside the row, " << where;
                    continue;
                }
                for (int shift : {24, 16, 8, 0}) {
                    const int a = int((ours->pixel(x, y) >> shift) & 0xff);
                    const int b = int((cairo->pixel(x, y) >> shift) & 0xff);
                    ASSERT_LE(std::abs(a - b), 2) << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shifts, ShiftedImageOnEachInstructionSet,
                         graphicstest::casesOnEachInstructionSet(shifts),
                         graphicstest::CaseAndInstructionSetName{});

} // namespace
