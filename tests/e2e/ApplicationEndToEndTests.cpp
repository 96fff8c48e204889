#include "app/AppSettings.h"
#include "platform/foundation/File.h"
#include "platform/graphics/Image.h"
#include "platform/services/Subprocess.h"
#include "tests/support/TestSupport.h"
#include "tools/dev-backend/DevBackendServer.h"
#include "tools/dev-backend/FileStore.h"
#include "tools/dev-backend/ObjectStore.h"
#include "tools/dev-backend/SampleDataSeeder.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One seeded development backend for the whole program: seeding draws every sample wallpaper.
struct Backend {
    testsupport::TemporaryDirectory data;
    std::unique_ptr<devbackend::DevBackendServer> server;
    std::thread thread;

    Backend()
    {
        auto store = devbackend::ObjectStore::open(data / "dev-backend.sqlite3");
        auto files = devbackend::FileStore::open(data / "files");
        if (!store || !files) {
            throw std::runtime_error("cannot open the backend's stores");
        }
        auto sharedStore = std::shared_ptr<devbackend::ObjectStore>(std::move(*store));
        auto sharedFiles = std::make_shared<devbackend::FileStore>(std::move(*files));
        auto seeded = devbackend::SampleDataSeeder::seed(*sharedStore, *sharedFiles);
        if (!seeded) {
            throw std::runtime_error("seeding failed: " + seeded.error().message);
        }
        devbackend::ServerConfig config;
        config.port = 0;
        config.credentials = {std::string(settings::backendApplicationId),
                              std::string(settings::backendClientKey)};
        auto created = devbackend::DevBackendServer::create(config, sharedStore, sharedFiles);
        if (!created) {
            throw std::runtime_error(created.error().message);
        }
        server = std::move(*created);
        thread = std::thread([this] { server->run(); });
    }
    ~Backend()
    {
        server->stop();
        thread.join();
    }
};

Backend* backend = nullptr;

// What the application printed and where its files went for one run.
struct AppRun {
    int status = -1;
    std::string output;
    std::string errors;
};

class ApplicationEndToEndTests : public testing::Test {
protected:
    static void SetUpTestSuite() { backend = new Backend; }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    ApplicationEndToEndTests()
    {
        // Every folder of the run is this test's own; nothing touches the user's.
        setenv("WALLPAPERS_CONFIG_DIR", (home_ / "config").c_str(), 1);
        setenv("WALLPAPERS_DATA_DIR", (home_ / "data").c_str(), 1);
        setenv("WALLPAPERS_PHOTO_DIR", photos().c_str(), 1);
        setenv("WALLPAPERS_OUTBOX_DIR", (home_ / "outbox").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "xdg-config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "xdg-data").c_str(), 1);
        setenv("WALLPAPERS_BACKEND_URL", backend->server->baseURL().c_str(), 1);
    }

    std::filesystem::path photos() const { return home_ / "photos"; }
    std::filesystem::path shot(const std::string& name) const { return home_ / (name + ".png"); }

    AppRun headless(const std::string& script)
    {
        EXPECT_TRUE(foundation::File::writeAtomically(home_ / "script.txt", script));
        return launch({WP_APPLICATION_BINARY, "--headless", "--script", (home_ / "script.txt").string()});
    }

    static AppRun launch(const std::vector<std::string>& argv)
    {
        services::Subprocess::Options options;
        options.captureOutput = true;
        options.maxOutputBytes = 1024 * 1024;
        auto outcome = services::Subprocess::run(argv, options);
        if (!outcome) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << outcome.error().message;
            return {};
        }
        return {outcome->exitStatus, outcome->output, outcome->errorOutput};
    }

    testsupport::TemporaryDirectory home_;
};

std::shared_ptr<const graphics::Image> load(const std::filesystem::path& path)
{
    auto image = graphics::Image::load(path);
    EXPECT_TRUE(image) << path << ": " << (image ? "" : image.error().message);
    return image ? *image : nullptr;
}

// Share of pixels in the middle third of the screen that are not black: the wallpaper, not the
// gallery's background.
double coveredShare(const graphics::Image& image)
{
    const auto& bitmap = *image.bitmap();
    int covered = 0, total = 0;
    for (int y = bitmap.height() / 3; y < 2 * bitmap.height() / 3; y += 7) {
        for (int x = 0; x < bitmap.width(); x += 7) {
            ++total;
            covered += (bitmap.pixel(x, y) & 0xffffffu) > 0x101010u ? 1 : 0;
        }
    }
    return total ? double(covered) / total : 0;
}

// Mean difference per channel between two screenshots of the same size, 0...255.
double difference(const graphics::Image& a, const graphics::Image& b)
{
    const auto& first = *a.bitmap();
    const auto& second = *b.bitmap();
    if (first.width() != second.width() || first.height() != second.height()) {
        return 255;
    }
    double sum = 0;
    int count = 0;
    for (int y = 0; y < first.height(); y += 5) {
        for (int x = 0; x < first.width(); x += 5) {
            const auto p = first.pixel(x, y), q = second.pixel(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                sum += std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
                ++count;
            }
        }
    }
    return sum / count;
}

TEST_F(ApplicationEndToEndTests, galleryShowsTheFirstSeededPageAndPagesForwardAndBack)
{
    const auto run = headless("wait 3\n"
                              "wait 2\n"
                              "screenshot " +
                              shot("first").string() +
                              "\n"
                              "swipe left\n"
                              "wait 2\n"
                              "wait 1\n"
                              "screenshot " +
                              shot("second").string() +
                              "\n"
                              "swipe right\n"
                              "wait 2\n"
                              "wait 1\n"
                              "screenshot " +
                              shot("back").string() + "\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    auto first = load(shot("first"));
    auto second = load(shot("second"));
    auto back = load(shot("back"));
    ASSERT_TRUE(first && second && back);
    EXPECT_GT(coveredShare(*first), 0.5) << "the first wallpaper fills the screen";
    EXPECT_GT(coveredShare(*second), 0.5);
    EXPECT_GT(difference(*first, *second), 8) << "the swipe shows another wallpaper";
    EXPECT_LT(difference(*first, *back), 2) << "swiping back shows the first wallpaper again";
}

TEST_F(ApplicationEndToEndTests, sortButtonShowsTheOtherEnd)
{
    const auto run = headless("wait 3\n"
                              "wait 2\n"
                              "screenshot " +
                              shot("newest").string() +
                              "\n"
                              "tap sort\n"
                              // The new query goes out from a delayed task: its images land after
                              // the first wait, their fade-in runs in the second.
                              "wait 3\n"
                              "wait 2\n"
                              "screenshot " +
                              shot("oldest").string() + "\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    auto newest = load(shot("newest"));
    auto oldest = load(shot("oldest"));
    ASSERT_TRUE(newest && oldest);
    EXPECT_GT(coveredShare(*oldest), 0.5);
    EXPECT_GT(difference(*newest, *oldest), 8);
}

TEST_F(ApplicationEndToEndTests, savingPutsTheWallpaperInThePhotoFolderWithABanner)
{
    const auto run = headless("wait 3\n"
                              "wait 2\n"
                              "tap save\n"
                              "wait 3\n"
                              "expect banner Saved\n"
                              "expect photos 1\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(photos())) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    auto image = load(saved[0]);
    ASSERT_TRUE(image);
    EXPECT_GT(coveredShare(*image), 0.5) << "the saved file is the wallpaper";
}

TEST_F(ApplicationEndToEndTests, aFailedExpectationExitsNonZeroAndShowsTheScreen)
{
    const auto run = headless("wait 1\n"
                              "expect banner Nothing like this\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("line 2: expect banner \"Nothing like this\""), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("View tree:"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("'save'"), std::string::npos) << run.errors;
}

TEST_F(ApplicationEndToEndTests, windowFrontEndDrawsTheGalleryUnderXvfb)
{
    ASSERT_TRUE(services::Subprocess::isOnPath("xvfb-run"))
        << "xvfb-run is missing: run scripts/install-deps";
    // SDL's X11 and D-Bus libraries keep allocations until exit that the leak checker would report.
    const char* previous = std::getenv("ASAN_OPTIONS");
    const std::string kept = previous ? previous : "";
    setenv("ASAN_OPTIONS", (kept.empty() ? "detect_leaks=0" : kept + ":detect_leaks=0").c_str(), 1);
    const auto run = launch({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", WP_APPLICATION_BINARY,
                             "--screenshot", shot("window").string(), "--quit-after-first-frame"});
    if (previous) {
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    auto image = load(shot("window"));
    ASSERT_TRUE(image);
    // Not blank: the gallery's buttons stand out from its black background.
    const auto& bitmap = *image->bitmap();
    const auto corner = bitmap.pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < bitmap.height(); y += 3) {
        for (int x = 0; x < bitmap.width(); x += 3) {
            differing += bitmap.pixel(x, y) != corner ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 50);
}

} // namespace
