#include "platform/services/DesktopUrlOpener.h"
#include "platform/services/FolderPhotoAlbum.h"
#include "tests/support/HandOverGate.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Starts background work whose completion holds `token`, as a screen's completion holds the screen.
using Start = std::function<void(const std::filesystem::path& folder, std::shared_ptr<void> token)>;

// A completion handed from a worker to the main queue is let go of on the main thread, even when the
// main queue runs it while the worker is still busy handing it over (a screen closed while its save
// is still written).
TEST(MainThreadRelease, ServiceCompletionsAreReleasedOnTheMainThread)
{
    const struct {
        const char* name;
        Start start;
    } cases[] = {
        {"a photo saved",
         [](const std::filesystem::path& folder, std::shared_ptr<void> token) {
             services::FolderPhotoAlbum album(folder);
             auto image = *graphics::Image::create(2, 2, 1, std::vector<std::uint32_t>(4, 0xff336699));
             album.writeImage(image, [token = std::move(token)](const graphics::ImagePtr&,
                                                                const std::optional<foundation::Error>&) {});
         }},
        {"a web page opened",
         [](const std::filesystem::path& folder, std::shared_ptr<void> token) {
             services::DesktopUrlOpener opener("true", [folder] { return folder; });
             opener.openURL("https://example.com/", [token = std::move(token)](bool) {});
         }},
    };
    for (const auto& c : cases) {
        testsupport::VirtualMainQueue main;
        testsupport::TemporaryDirectory folder;
        testsupport::HandOverGate gate(main.queue());
        c.start(folder.path(), gate.token());
        EXPECT_TRUE(gate.handsOverAndReleasesOnTheMainThread()) << c.name;
    }
}

} // namespace
