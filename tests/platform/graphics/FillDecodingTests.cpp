/*
 * Tests decoding pictures into what a view shows. FillRegion::of picks the source rectangle and
 * the output pixel size, and AreaReducer averages source rows down into a smaller bitmap.
 * Image::decodeToFill and decodeForView decode a file straight to that region. Their results are
 * compared with references: the whole decoded picture drawn in the same view, or, for JPEG,
 * libjpeg-turbo's scaled decode cut and reduced with reduceInto. Pictures over the bitmap limit
 * are checked as well.
 */
#include "platform/graphics/AreaReducer.h"
#include "platform/graphics/FillRegion.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/ImageFiles.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <turbojpeg.h>
#include <vector>

using namespace graphics;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct RegionCase {
    std::string name;
    PixelSize source;
    PixelSize view;
    FillRegion expected;
    // Cases that leave this out use aspect fill.
    Fitting fitting = Fitting::aspectFill;
};

TEST(FillRegion, IsThePartAViewShowsAtTheViewsResolution)
{
    // Aspect fill keeps the view's ratio and centres it: 4000 × 1000 in a 100 × 200 view keeps the
    // full height and 500 columns from x = 1750. Partly seen pixels widen the cut outward: 1000 ×
    // 1000 in 1170 × 2532 sees 462.09 columns starting at 268.95, so the region runs from 268 to
    // 732 and is 464 wide. The output stays 464 × 1000 because it is never larger than the region.
    const std::vector<RegionCase> cases{
        {"square picture, tall screen", {8192, 8192}, {1170, 2532}, {2203, 0, 3786, 8192, {1170, 2532}}},
        {"wide picture, tall screen", {4000, 1000}, {100, 200}, {1750, 0, 500, 1000, {100, 200}}},
        {"partly seen pixels are kept", {101, 50}, {20, 20}, {25, 0, 51, 50, {20, 20}}},
        {"tall picture, wide view", {300, 900}, {300, 100}, {0, 400, 300, 100, {300, 100}}},
        {"same aspect, twice the size", {2340, 5064}, {1170, 2532}, {0, 0, 2340, 5064, {1170, 2532}}},
        {"exactly the screen", {1170, 2532}, {1170, 2532}, {0, 0, 1170, 2532, {1170, 2532}}},
        {"smaller than the view is not enlarged",
         {1000, 1000},
         {1170, 2532},
         {268, 0, 464, 1000, {464, 1000}}},
        {"no view: the whole picture", {640, 480}, {0, 0}, {0, 0, 640, 480, {640, 480}}},
        {"fit: square picture, tall screen",
         {8192, 8192},
         {1170, 2532},
         {0, 0, 8192, 8192, {1170, 1170}},
         Fitting::aspectFit},
        {"fit: wide picture, tall view",
         {4000, 1000},
         {100, 200},
         {0, 0, 4000, 1000, {100, 25}},
         Fitting::aspectFit},
        {"fit: tall picture, taller than the screen",
         {1000, 3000},
         {1170, 2532},
         {0, 0, 1000, 3000, {844, 2532}},
         Fitting::aspectFit},
        {"fit: a thin line keeps a pixel",
         {9000, 10},
         {100, 100},
         {0, 0, 9000, 10, {100, 1}},
         Fitting::aspectFit},
        {"fit: smaller than the view is not enlarged",
         {100, 50},
         {1170, 2532},
         {0, 0, 100, 50, {100, 50}},
         Fitting::aspectFit},
    };
    for (const RegionCase& c : cases) {
        // Aspect fit keeps the whole picture and scales the output into the view: 1000 × 3000 in
        // 1170 × 2532 becomes 2532 high and 844 wide. 9000 × 10 in 100 × 100 would come out 0.11
        // high, but it keeps one row.
        const FillRegion region = FillRegion::of(c.source, c.view, c.fitting);
        // Comparing all six numbers as one vector shows the whole region when a case fails.
        EXPECT_EQ((std::vector<int>{region.x, region.y, region.width, region.height, region.output.width,
                                    region.output.height}),
                  (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height,
                                    c.expected.output.width, c.expected.output.height}))
            << c.name;
    }
}

struct ReduceCase {
    std::string name;
    PixelSize source;
    std::vector<std::uint32_t> pixels;
    PixelSize target;
    std::vector<std::uint32_t> expected;
};

TEST(AreaReducer, EveryTargetPixelIsTheMeanOfTheAreaItCovers)
{
    const std::vector<ReduceCase> cases{
        {"two to one", {2, 1}, {0xff000000, 0xff0000fe}, {1, 1}, {0xff00007f}},
        // The middle pixel is split between both targets: (90 + 30 / 2) / 1.5 and (30 / 2 + 0) / 1.5.
        {"three to two, split pixel",
         {3, 1},
         {0xff00005a, 0xff00001e, 0xff000000},
         {2, 1},
         {0xff000046, 0xff00000a}},
        {"three rows to two", {1, 3}, {0xff5a0000, 0xff1e0000, 0xff000000}, {1, 2}, {0xff460000, 0xff0a0000}},
        // Premultiplied: a clear pixel and opaque red average to half-transparent red, not dark red.
        {"clear and opaque", {2, 1}, {0x00000000, 0xffff0000}, {1, 1}, {0x80800000}},
        {"two by two to one", {2, 2}, {0xff102030, 0xff304050, 0xff506070, 0xff708090}, {1, 1}, {0xff405060}},
        {"same size copies", {2, 1}, {0xff123456, 0x80402010}, {2, 1}, {0xff123456, 0x80402010}},
    };
    for (const ReduceCase& c : cases) {
        auto target = Bitmap::create(c.target.width, c.target.height).value();
        // One addRow call is made per source row, top to bottom; target is read only after the
        // last row.
        AreaReducer reducer(c.source, *target);
        for (int y = 0; y < c.source.height; ++y) {
            // A case's pixels are packed rows of source.width pixels each.
            reducer.addRow(c.pixels.data() + std::size_t(y) * c.source.width);
        }
        std::vector<std::uint32_t> actual;
        for (int y = 0; y < c.target.height; ++y) {
            for (int x = 0; x < c.target.width; ++x) {
                actual.push_back(target->pixel(x, y));
            }
        }
        ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            for (int shift : {0, 8, 16, 24}) {
                const int got = int((actual[i] >> shift) & 0xff);
                const int want = int((c.expected[i] >> shift) & 0xff);
                // One level either way allows for rounding the mean; for example, 0 and 0xfe
                // average to 0x7f.
                EXPECT_NEAR(got, want, 1) << c.name << ", pixel " << i << ", bits " << shift;
            }
        }
    }
}

// A view of `view` pixels showing `image` in `mode`, as the image view draws it.
std::shared_ptr<Bitmap> shownInView(const Image& image, PixelSize view, ContentMode mode)
{
    // Both the reference and the decoded image are drawn this way, so a difference comes from the
    // decoded pixels and not from the drawing.
    auto target = Bitmap::create(view.width, view.height).value();
    auto context = GraphicsContext::create(target, 1);
    context->drawImageUpright(image, {0, 0, double(view.width), double(view.height)}, mode);
    return target;
}

// Largest channel difference between two views, over the pixels where `reference` is flat (equal to its
// four neighbours within a few levels): at the board's edges two good filters may differ by design.
double largestDifferenceOnFlatParts(const Bitmap& reference, const Bitmap& shown, int* flatCount)
{
    auto channel = [](std::uint32_t p, int shift) { return int((p >> shift) & 0xff); };
    double largest = 0;
    *flatCount = 0;
    // Border pixels are skipped because they lack four neighbours.
    for (int y = 1; y + 1 < reference.height(); ++y) {
        for (int x = 1; x + 1 < reference.width(); ++x) {
            const std::uint32_t p = reference.pixel(x, y);
            bool flat = true;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                for (int shift : {0, 8, 16, 24}) {
                    // A pixel counts as flat only if every channel is within 6 levels of the same
                    // channel in all four neighbours.
                    flat = flat &&
                           std::abs(channel(p, shift) - channel(reference.pixel(x + dx, y + dy), shift)) <= 6;
                }
            }
            if (!flat) {
                continue;
            }
            ++*flatCount;
            for (int shift : {0, 8, 16, 24}) {
                // Differences are fractions of 255: 13 levels is 0.051, just over the JPEG
                // tolerance of 0.05.
                largest = std::max(largest,
                                   std::abs(channel(p, shift) - channel(shown.pixel(x, y), shift)) / 255.0);
            }
        }
    }
    return largest;
}

struct Format {
    std::string name;
    std::function<Bytes(const Image&)> encode;
    ImageFormat format;
    // alpha is the board picture's opacity, 1 for opaque; tolerance is the largest fraction
    // allowed from largestDifferenceOnFlatParts.
    double alpha;
    double tolerance;
};

struct Geometry {
    std::string name;
    PixelSize source;
    PixelSize view;
};

TEST(DecodeForView, LooksAsTheWholePictureInTheViewAndADownloadKeepsItsFile)
{
    const std::vector<Format> formats{
        {"JPEG", [](const Image& i) { return encodeJPEG(i, 0.95).value(); }, ImageFormat::jpeg, 1, 0.05},
        {"PNG", [](const Image& i) { return encodePNG(i).value(); }, ImageFormat::png, 1, 0.02},
        {"PNG with alpha", [](const Image& i) { return encodePNG(i).value(); }, ImageFormat::png, 0.5, 0.02},
        {"lossy WebP", [](const Image& i) { return testsupport::webpFile(i, testsupport::WebpKind::lossy); },
         ImageFormat::webp, 1, 0.06},
        {"lossless WebP with alpha",
         [](const Image& i) { return testsupport::webpFile(i, testsupport::WebpKind::lossless); },
         ImageFormat::webp, 0.5, 0.02},
        {"animated WebP",
         [](const Image& i) { return testsupport::webpFile(i, testsupport::WebpKind::animated); },
         ImageFormat::webp, 1, 0.06},
    };
    const std::vector<Geometry> geometries{
        {"square picture, tall screen", {640, 640}, {117, 253}},
        {"wide picture", {1200, 300}, {90, 120}},
        {"same aspect, larger", {234, 506}, {117, 253}},
        {"smaller than the view", {100, 100}, {117, 253}},
    };
    struct Way {
        std::string name;
        Fitting fitting;
        ContentMode mode;
    };
    const std::vector<Way> ways{
        {"a download for aspect fill", Fitting::aspectFill, ContentMode::scaleAspectFill},
        {"aspect fit", Fitting::aspectFit, ContentMode::scaleAspectFit},
    };
    // Each format and geometry is encoded once and then decoded both ways.
    for (const Format& format : formats) {
        for (const Geometry& geometry : geometries) {
            const auto picture =
                testsupport::boardPicture(geometry.source.width, geometry.source.height, format.alpha);
            const Bytes file = format.encode(*picture);
            // This whole decode is the reference that each way is compared with.
            auto whole = Image::decode(file);
            ASSERT_TRUE(whole) << whole.error().message;
            for (const Way& way : ways) {
                SCOPED_TRACE(format.name + ", " + geometry.name + ", " + way.name);
                // Aspect fill goes through decodeToFill, which must keep the file as the image's
                // source; aspect fit goes through decodeForView, which must keep none.
                const bool download = way.fitting == Fitting::aspectFill;
                auto image = download ? Image::decodeToFill(file, geometry.view)
                                      : Image::decodeForView(file, geometry.view, way.fitting);
                ASSERT_TRUE(image) << image.error().message;
                const FillRegion region = FillRegion::of(geometry.source, geometry.view, way.fitting);
                // The image reports the region's size in source pixels while holding only
                // region.output pixels, so drawn in the view it covers what the whole picture
                // would.
                EXPECT_EQ((*image)->size(), (Size{double(region.width), double(region.height)}));
                EXPECT_EQ((PixelSize{(*image)->pixelWidth(), (*image)->pixelHeight()}), region.output);
                // Only pictures made with alpha 1 must decode as opaque.
                EXPECT_EQ((*image)->isOpaque(), format.alpha == 1);
                if (download) {
                    ASSERT_TRUE((*image)->source());
                    EXPECT_EQ((*image)->source()->format(), format.format);
                    EXPECT_EQ((*image)->source()->bytes().value(), file);
                } else {
                    EXPECT_FALSE((*image)->source());
                }

                // As the whole decoded picture looks in the same view (lossy formats differ from the
                // picture itself by their own artefacts).
                const auto expected = shownInView(**whole, geometry.view, way.mode);
                const auto shown = shownInView(**image, geometry.view, way.mode);
                int flat = 0;
                EXPECT_LE(largestDifferenceOnFlatParts(*expected, *shown, &flat), format.tolerance);
                // At least a third of the view must be flat, so the difference check cannot pass
                // on a handful of pixels.
                EXPECT_GT(flat, geometry.view.width * geometry.view.height / 3);
            }
        }
    }
}

// libjpeg-turbo's decode of the whole picture at `eighths` / 8 of its size, the part an aspect-fill view
// shows cut out of it (FillRegion, in the scaled picture's pixels) and area-averaged down.
std::shared_ptr<Bitmap> wholeScaledThenReduced(const Bytes& file, PixelSize source, PixelSize view,
                                               int eighths)
{
    // TJSCALED rounds up, so 997 at 1/8 gives 125.
    const tjscalingfactor factor{eighths, 8};
    const PixelSize scaled{TJSCALED(source.width, factor), TJSCALED(source.height, factor)};
    auto whole = Bitmap::create(scaled.width, scaled.height, Bitmap::Fill::uninitialized).value();
    tjhandle handle = tjInitDecompress();
    const int status = tjDecompress2(handle, file.data(), file.size(), whole->data(), scaled.width,
                                     whole->stride(), scaled.height, TJPF_BGRA, 0);
    tjDestroy(handle);
    EXPECT_EQ(status, 0);
    cairo_surface_mark_dirty(whole->surface());
    const FillRegion region = FillRegion::of(source, view);
    // The region is mapped into the scaled picture by rounding each edge on its own, so the part's
    // size is a difference of rounded edges rather than a rounded size.
    const double sx = double(scaled.width) / source.width;
    const double sy = double(scaled.height) / source.height;
    const int left = int(std::lround(region.x * sx));
    const int top = int(std::lround(region.y * sy));
    const PixelSize part{int(std::lround((region.x + region.width) * sx)) - left,
                         int(std::lround((region.y + region.height) * sy)) - top};
    // The size is capped at the part's, so a part smaller than the view's output is not enlarged.
    auto reduced =
        Bitmap::create(std::min(region.output.width, part.width), std::min(region.output.height, part.height))
            .value();
    // reduceInto averages the part of whole at left and top down into reduced.
    reduceInto(*whole, left, top, part, *reduced);
    return reduced;
}

TEST(DecodeToFill, JpegIsTheSmallestCoveringEighthCutAndAveragedExactly)
{
    struct Case {
        std::string name;
        PixelSize source;
        int subsampling;
        bool progressive;
        PixelSize view;
        int eighths;
    };
    // eighths is the smallest scale at which the cut still covers the output. For example, 640 ×
    // 640 in 117 × 253 cuts 296 columns starting at 172. At 4/8 that is a 148 × 320 part, enough
    // for 117 × 253, while at 3/8 it would be only 111 wide.
    const std::vector<Case> cases{
        {"4:2:0, columns cut", {640, 640}, TJSAMP_420, false, {117, 253}, 4},
        {"4:2:2, columns cut", {1200, 300}, TJSAMP_422, false, {90, 120}, 4},
        {"4:2:2, cut on block edges", {640, 320}, TJSAMP_422, false, {320, 320}, 8},
        {"4:2:0, cut on block edges", {640, 320}, TJSAMP_420, false, {320, 320}, 8},
        {"4:4:4, rows cut at full size", {300, 900}, TJSAMP_444, false, {300, 100}, 8},
        {"4:2:0, rows cut while scaled", {600, 1800}, TJSAMP_420, false, {150, 50}, 2},
        {"4:4:0, both cut, odd size", {997, 1333}, TJSAMP_440, false, {100, 37}, 1},
        {"4:1:1, at seven eighths", {403, 401}, TJSAMP_411, false, {350, 160}, 7},
        {"grey, progressive, rows cut", {512, 2000}, TJSAMP_GRAY, true, {200, 100}, 4},
        {"4:2:0, progressive, columns cut", {800, 600}, TJSAMP_420, true, {101, 203}, 3},
        {"4:2:0, whole at its own size", {120, 260}, TJSAMP_420, false, {120, 260}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = testsupport::jpegFile(*testsupport::boardPicture(c.source.width, c.source.height),
                                                 c.subsampling, c.progressive);
        auto shown = Image::decodeToFill(file, c.view);
        ASSERT_TRUE(shown) << shown.error().message;
        const auto expected = wholeScaledThenReduced(file, c.source, c.view, c.eighths);
        ASSERT_EQ((PixelSize{(*shown)->pixelWidth(), (*shown)->pixelHeight()}),
                  (PixelSize{expected->width(), expected->height()}));
        // Counting the mismatches rather than asserting on each pixel reports how many differ in a
        // single failure.
        int differing = 0;
        for (int y = 0; y < expected->height(); ++y) {
            for (int x = 0; x < expected->width(); ++x) {
                // Pixels must match exactly, with no tolerance.
                differing += (*shown)->pixel(x, y) != expected->pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "pixels that differ";
    }
}

TEST(DecodeToFill, PicturesOverTheBitmapLimitShowInTheScreensPixels)
{
    struct Case {
        std::string name;
        Bytes file;
        PixelSize output;
    };
    // PNG is streamed row by row, so even a picture over the limit shows; JPEG is scaled while decoded.
    const std::vector<Case> cases{
        {"PNG of 8200 x 8200", testsupport::largeGreyFile(ImageFormat::png, 8200, 8200), {1170, 2532}},
        {"JPEG of 8192 x 8192", testsupport::largeGreyFile(ImageFormat::jpeg, 8192, 8192), {1170, 2532}},
        {"PNG of 30000 x 1000", testsupport::largeGreyFile(ImageFormat::png, 30000, 1000), {464, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case decodes into the same 1170 × 2532 view. The 30000 × 1000 picture shows 462.09
        // columns of its 1000 rows, widened to 464 and not enlarged.
        auto shown = Image::decodeToFill(c.file, {1170, 2532});
        ASSERT_TRUE(shown) << shown.error().message;
        EXPECT_EQ((PixelSize{(*shown)->pixelWidth(), (*shown)->pixelHeight()}), c.output);
        // The grey ramp runs left to right over the whole picture: the centre shows its middle.
        const double centre = (*shown)->colorAt(c.output.width / 2, c.output.height / 2).red;
        EXPECT_NEAR(centre, 0.5, 0.02);
    }
    EXPECT_FALSE(Image::decode(cases[0].file)) << "the whole picture stays refused";
}

} // namespace
