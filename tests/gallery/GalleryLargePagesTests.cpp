/*
 * Checks that very large published images in each format fill the screen with aspect fill. It also
 * checks that saving one writes the published bytes, with an extension taken from the content, to
 * a folder-backed photo album.
 */
#include "platform/graphics/ImageContext.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/services/FolderPhotoAlbum.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/gallery/GalleryFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestSupport.h"

using namespace gallerytest;

namespace {

// The window as the screen shows it, at the phone's 3 pixels per point.
graphics::ImagePtr screenOf(ui::Window& window)
{
    // An opaque context of the window's point size at scale 3, so a 390-point window renders 1170
    // pixels wide.
    graphics::beginImageContext(window.bounds().size, true, 3);
    ui::ViewRenderer::render(window, graphics::currentContext());
    auto frame = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    return frame;
}

} // namespace

TEST_F(GalleryTest, PagesOfAnySizeAndFormatFillTheScreenAndSaveAsPublished)
{
    struct Case {
        std::string name;
        graphics::ImageFormat format;
        std::string extension;
    };
    const std::vector<Case> cases{
        {"8192 x 8192 JPEG", graphics::ImageFormat::jpeg, ".jpg"},
        {"8192 x 8192 PNG", graphics::ImageFormat::png, ".png"},
        {"8192 x 8192 WebP", graphics::ImageFormat::webp, ".webp"},
    };
    std::vector<std::vector<std::uint8_t>> published;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        published.push_back(testsupport::largeGreyFile(cases[i].format, 8192, 8192));
        // Named as the backend may name it: the saved file's extension comes from its content.
        backend::ObjectRecord record;
        record.className = "Data";
        record.objectId = "large" + std::to_string(i);
        record.values["order"] = std::int64_t(i);
        record.values["image"] =
            service->memory.addFile("upload-" + std::to_string(i) + ".bin", published.back());
        service->memory.addObject(std::move(record));
    }
    const auto photos = folder / "Pictures";
    // Replaces the recording album with one that writes into a folder, so the saved files can be
    // read back.
    services::PhotoAlbum::setCurrent(std::make_shared<services::FolderPhotoAlbum>(photos));
    ASSERT_NO_FATAL_FAILURE(openGallery());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (i > 0) {
            // The first large page already shows; each later one needs one page forward.
            pageForward();
        }
        settle();
        // Waits out the cell's fade-in plus a margin, so the frame shows the page at full opacity.
        main.runFor(WallpaperCollectionViewCell::fadeInDuration + 0.5);
        settle();

        // Aspect fill shows the middle 3786 of 8192 columns over the 1170 pixels of the screen: the grey
        // ramp runs from 0.269 at its left edge to 0.731 at its right edge.
        const auto frame = screenOf(*window);
        // Pixel columns 3, 585 and 1166 lie near the left edge, at the centre of 1170 and near the
        // right edge. Fitting 8192 rows into 844 points makes 390 points cover 390 × 8192 / 844 ≈
        // 3786 columns, starting at column 2203, and 2203 / 8192 ≈ 0.269.
        for (const auto& [x, grey] : {std::pair{3, 0.269}, {585, 0.5}, {1166, 0.731}}) {
            const auto colour = frame->colorAt(x, 400);
            EXPECT_NEAR(colour.red, grey, 0.02) << "at x " << x;
            EXPECT_NEAR(colour.blue, grey, 0.02) << "at x " << x;
        }

        tap(gallery->saveButton.get());
        // Each save adds one banner, so the count reaching i + 1 marks this save as done; the wait
        // gives up after 30.0 and fails.
        ASSERT_TRUE(main.queue().runUntil([&] { return banners().size() == i + 1; }, 30.0));
        EXPECT_EQ(banners().back().title, "Saved");
        const auto saved = services::FolderPhotoAlbum(photos).imageFiles();
        ASSERT_EQ(saved.size(), i + 1);
        EXPECT_EQ(saved.front().extension(), cases[i].extension);
        EXPECT_TRUE(testsupport::fileBytes(saved.front()) == published[i])
            << "the published file, byte for byte";
    }
}
