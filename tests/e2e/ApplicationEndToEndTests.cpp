/*
 * Runs the built application as a separate process against a seeded development backend and checks
 * what a user would see or get: screenshots, saved photos, stored feedback, the outgoing mail and
 * exit codes. One Backend, built before the suite and deleted after it, serves every test from a
 * temporary database and file folder on a port chosen at start. Each test points the application's
 * config, data, photo and outbox folders and the backend URL at its own temporary home through
 * environment variables. It then drives the application with a headless script or through an X
 * server, and inspects the files left behind with small pixel helpers.
 */
#include "app/AppSettings.h"
#include "platform/foundation/File.h"
#include "platform/graphics/Image.h"
#include "platform/services/Subprocess.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/support/TestSupport.h"
#include "tools/dev-backend/DevBackendServer.h"
#include "tools/dev-backend/FileStore.h"
#include "tools/dev-backend/ObjectStore.h"
#include "tools/dev-backend/SampleDataSeeder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace {

// One seeded development backend for the whole program: seeding draws every sample wallpaper.
struct Backend {
    // Declared first, so the temporary folder exists before the stores open in it and is removed
    // only after the thread, server and stores are gone.
    testsupport::TemporaryDirectory data;
    std::shared_ptr<devbackend::ObjectStore> store;
    std::shared_ptr<devbackend::FileStore> fileStore;
    std::unique_ptr<devbackend::DevBackendServer> server;
    std::thread thread;

    Backend()
    {
        auto opened = devbackend::ObjectStore::open(data / "dev-backend.sqlite3");
        auto files = devbackend::FileStore::open(data / "files");
        if (!opened || !files) {
            throw std::runtime_error("cannot open the backend's stores");
        }
        // Both stores are shared because the server keeps them while tests also read them directly
        // through store->all and fileStore->read.
        store = std::shared_ptr<devbackend::ObjectStore>(std::move(*opened));
        auto sharedFiles = std::make_shared<devbackend::FileStore>(std::move(*files));
        fileStore = sharedFiles;
        auto seeded = devbackend::SampleDataSeeder::seed(*store, *sharedFiles);
        if (!seeded) {
            throw std::runtime_error("seeding failed: " + seeded.error().message);
        }
        devbackend::ServerConfig config;
        // Port 0 leaves the choice of a free port to the system; baseURL() later gives the address
        // the application is pointed at.
        config.port = 0;
        // The server takes the application's own id and key as credentials, so the launched binary
        // can use it unchanged.
        config.credentials = {std::string(settings::backendApplicationId),
                              std::string(settings::backendClientKey)};
        auto created = devbackend::DevBackendServer::create(config, store, sharedFiles);
        if (!created) {
            throw std::runtime_error(created.error().message);
        }
        server = std::move(*created);
        // The server runs on its own thread until stop(); the destructor stops and joins it before
        // the members, and so the stores, are released.
        thread = std::thread([this] { server->run(); });
    }
    ~Backend()
    {
        server->stop();
        thread.join();
    }
};

// Set in SetUpTestSuite and cleared in TearDownTestSuite; fixture constructors read
// backend->server, and they run only after the suite set-up.
Backend* backend = nullptr;

// On failure, records a non-fatal failure with the path and the error, and returns null so the
// caller can assert on the pointer.
std::shared_ptr<const graphics::Image> load(const std::filesystem::path& path)
{
    auto image = graphics::Image::load(path);
    EXPECT_TRUE(image) << path << ": " << (image ? "" : image.error().message);
    return image ? *image : nullptr;
}

// The one file in a folder; empty (and a failure) when there is not exactly one.
std::filesystem::path onlyFile(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code overload does not throw; a missing folder gives no entries, and the count
    // check then fails with the error's message.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    EXPECT_EQ(files.size(), 1u) << folder << (error ? ": " + error.message() : "");
    return files.size() == 1 ? files[0] : std::filesystem::path{};
}

// From the gallery's first page to the text generator.
constexpr const char* openTextGenerator = "wait 3\n"
                                          "tap generator\n"
                                          "wait 1\n";

// The sanitizer options with the leak check off: SDL's X11 and D-Bus libraries keep allocations until
// exit that the leak checker would report.
std::string withoutLeakCheck()
{
    // Appends to existing ASAN_OPTIONS instead of replacing them; when they are unset or empty,
    // only detect_leaks=0 is used.
    const char* previous = std::getenv("ASAN_OPTIONS");
    return previous && *previous ? std::string(previous) + ":detect_leaks=0" : "detect_leaks=0";
}

// What the application printed and where its files went for one run.
struct AppRun {
    // -1 stays when the process could not be started, so such a run fails every status check.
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

    // Child processes inherit this environment, so each launch sees this test's folders; the
    // overwrite flag 1 replaces the previous test's values.
    ApplicationEndToEndTests()
    {
        // Every folder of the run is this test's own; nothing touches the user's.
        setenv("WALLPAPERS_CONFIG_DIR", (home_ / "config").c_str(), 1);
        setenv("WALLPAPERS_DATA_DIR", (home_ / "data").c_str(), 1);
        setenv("WALLPAPERS_PHOTO_DIR", photos().c_str(), 1);
        setenv("WALLPAPERS_OUTBOX_DIR", (home_ / "outbox").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "xdg-config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "xdg-data").c_str(), 1);
        // backend is already set here, because SetUpTestSuite runs before any fixture is built.
        setenv("WALLPAPERS_BACKEND_URL", backend->server->baseURL().c_str(), 1);
    }

    std::filesystem::path photos() const { return home_ / "photos"; }
    std::filesystem::path outbox() const { return home_ / "outbox"; }
    std::filesystem::path shot(const std::string& name) const { return home_ / (name + ".png"); }

    // The one image a successful run saved to the photo folder.
    std::shared_ptr<const graphics::Image> onlySavedImage(const AppRun& run) const
    {
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        return run.status == 0 ? load(onlyFile(photos())) : nullptr;
    }

    AppRun headless(const std::string& script, const std::vector<std::string>& options = {})
    {
        // The script goes to a file read with --script; extra options such as --offline go between
        // --headless and --script.
        EXPECT_TRUE(foundation::File::writeAtomically(home_ / "script.txt", script));
        std::vector<std::string> argv{WP_APPLICATION_BINARY, "--headless"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"--script", (home_ / "script.txt").string()});
        return launch(argv);
    }

    // Output is captured up to 1 MiB; when the process cannot start, a failure is added and the
    // default AppRun, with status -1, is returned.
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

// Share of pixels in the middle third of the screen that are not black: the wallpaper, not the
// gallery's background.
double coveredShare(const graphics::Image& image)
{
    const auto& bitmap = *image.bitmap();
    int covered = 0, total = 0;
    // Samples every 7th pixel in both directions over the middle third of rows; an 844-row image
    // gives rows 281 up to but not including 562.
    for (int y = bitmap.height() / 3; y < 2 * bitmap.height() / 3; y += 7) {
        for (int x = 0; x < bitmap.width(); x += 7) {
            ++total;
            // The mask drops the top byte, so only the three colour bytes count, compared as one
            // packed number against 0x101010.
            covered += (bitmap.pixel(x, y) & 0xffffffu) > 0x101010u ? 1 : 0;
        }
    }
    // An image with no sampled pixels gives 0 instead of dividing by zero.
    return total ? double(covered) / total : 0;
}

// Largest difference of one channel between two pixels.
int distance(std::uint32_t p, std::uint32_t q)
{
    int largest = 0;
    // Compares the low three bytes one at a time: 0x102030 against 0x152010 gives differences 32,
    // 0 and 5, so 32.
    for (int shift = 0; shift < 24; shift += 8) {
        largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
    }
    return largest;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest box around the pixels that differ from `background` by more than `threshold` in
// some channel.
std::optional<Box> inkBounds(const graphics::Image& image, std::uint32_t background, int threshold)
{
    const auto& bitmap = *image.bitmap();
    // Minimums start past the image and maximums at -1, so maxX still below 0 afterwards means no
    // pixel passed the threshold.
    int minX = bitmap.width(), minY = bitmap.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (distance(bitmap.pixel(x, y), background) > threshold) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return std::nullopt;
    }
    // Width and height count both edge pixels: ink from x 10 to 19 gives width 10.
    return Box{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

struct Colour {
    double red = 0, green = 0, blue = 0;
};

// Mean colour of the pixels in a slice of `box` (fractions of its width and height) that differ
// clearly from `background`.
Colour meanColour(const graphics::Image& image, const Box& box, double fromX, double toX,
                  std::uint32_t background, double fromY = 0, double toY = 1)
{
    const auto& bitmap = *image.bitmap();
    Colour sum;
    int count = 0;
    // The slice is truncated to whole pixels: a box at x 100 with width 40, fromX 0.75 and toX 1.0
    // covers x 130 to 139.
    for (int y = box.y + int(fromY * box.height); y < box.y + int(toY * box.height); ++y) {
        for (int x = box.x + int(fromX * box.width); x < box.x + int(toX * box.width); ++x) {
            const auto pixel = bitmap.pixel(x, y);
            // Only pixels more than 40 away from the background in some channel enter the mean.
            if (distance(pixel, background) > 40) {
                // Red is read from bits 16 to 23, green from 8 to 15 and blue from 0 to 7.
                sum.red += (pixel >> 16) & 0xff;
                sum.green += (pixel >> 8) & 0xff;
                sum.blue += pixel & 0xff;
                ++count;
            }
        }
    }
    EXPECT_GT(count, 0) << "no ink in the slice";
    // An empty slice records a failure and returns black.
    return count ? Colour{sum.red / count, sum.green / count, sum.blue / count} : Colour{};
}

// Mean difference per channel between two screenshots of the same size, 0...255.
double difference(const graphics::Image& a, const graphics::Image& b)
{
    const auto& first = *a.bitmap();
    const auto& second = *b.bitmap();
    // Images of different sizes count as the largest possible difference, 255.
    if (first.width() != second.width() || first.height() != second.height()) {
        return 255;
    }
    double sum = 0;
    int count = 0;
    // Averages over the three channels of every fifth pixel in both directions.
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
                              "screenshot " +
                              shot("first").string() +
                              "\n"
                              "swipe left\n"
                              "wait 2\n"
                              "screenshot " +
                              shot("second").string() +
                              "\n"
                              "swipe right\n"
                              "wait 2\n"
                              "screenshot " +
                              shot("back").string() + "\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    auto first = load(shot("first"));
    auto second = load(shot("second"));
    auto back = load(shot("back"));
    ASSERT_TRUE(first && second && back);
    EXPECT_GT(coveredShare(*first), 0.5) << "the first wallpaper fills the screen";
    EXPECT_GT(coveredShare(*second), 0.5);
    // The thresholds are on difference()'s 0...255 scale: above 8 means another wallpaper, below 2
    // the same one drawn again.
    EXPECT_GT(difference(*first, *second), 8) << "the swipe shows another wallpaper";
    EXPECT_LT(difference(*first, *back), 2) << "swiping back shows the first wallpaper again";
}

TEST_F(ApplicationEndToEndTests, offlineAtStartTheAlertIsDrawnAndItsOkLoadsTheGalleryOnceOnline)
{
    // --offline starts the application without a network; the script switches it online before
    // tapping OK, so the reload can reach the backend.
    const auto run = headless("wait 1\n"
                              "expect alert No Internet Connection\n"
                              "expect text A working internet connection is required to use the app\n"
                              "screenshot " +
                                  shot("alert").string() +
                                  "\n"
                                  "network online\n"
                                  "tap OK\n"
                                  "wait 3\n"
                                  "expect no text No Internet Connection\n"
                                  "screenshot " +
                                  shot("gallery").string() + "\n",
                              {"--offline"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    auto alert = load(shot("alert"));
    auto gallery = load(shot("gallery"));
    ASSERT_TRUE(alert && gallery);
    EXPECT_LT(coveredShare(*alert), 0.5) << "nothing loads while offline: the alert is over a black gallery";
    EXPECT_GT(coveredShare(*gallery), 0.5) << "once online, OK loads the gallery";
}

TEST_F(ApplicationEndToEndTests, sortButtonShowsTheOtherEnd)
{
    const auto run = headless("wait 3\n"
                              "screenshot " +
                              shot("newest").string() +
                              "\n"
                              "tap sort\n"
                              "wait 3\n"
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
                              "tap save\n"
                              "wait 0.5\n"
                              "expect banner Saved\n"
                              "expect text \"Wallpaper saved to your photos library. Open? \"\n"
                              "expect photos 1\n"
                              // 1.2 s on screen, then it slides away.
                              "wait 1.5\n"
                              "expect no text Saved\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    // The first page is the lowest "order": the published file comes back byte for byte.
    const auto saved = onlyFile(photos());
    EXPECT_EQ(saved.extension(), ".jpg");
    const auto published = backend->fileStore->read("wallpaper-01.jpg");
    // read returns a result holding a pointer, so both the result and the pointer are checked
    // before the bytes are compared.
    ASSERT_TRUE(published && *published);
    const auto written = foundation::File::read(saved);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_TRUE(*written == **published) << "the saved file is the published wallpaper, byte for byte";
}

// A file-size limit (or a disk that raises the same signal) fails the save instead of ending the process.
TEST_F(ApplicationEndToEndTests, aSaveBeyondTheFileSizeLimitShowsTheErrorBannerAndCountsNothing)
{
    // 64 KiB, checked below to be smaller than the published wallpaper, so writing the photo must
    // go past the limit.
    constexpr std::size_t limit = 64 * 1024;
    const auto published = backend->fileStore->read("wallpaper-01.jpg");
    ASSERT_TRUE(published && *published);
    ASSERT_GT((*published)->size(), limit) << "the wallpaper must not fit under the limit";

    EXPECT_TRUE(foundation::File::writeAtomically(home_ / "script.txt", "wait 3\n"
                                                                        "tap save\n"
                                                                        "wait 0.5\n"
                                                                        "expect banner Error\n"
                                                                        "expect photos 0\n"));
    // prlimit runs the application with the file-size limit; the script itself expects the Error
    // banner and no photo, and the run must still exit 0.
    const auto run = launch({"prlimit", "--fsize=" + std::to_string(limit), "--", WP_APPLICATION_BINARY,
                             "--headless", "--script", (home_ / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    const auto defaults = foundation::File::read(home_ / "config" / "defaults.json");
    ASSERT_TRUE(defaults) << defaults.error().message;
    // With no callback and exceptions off, bad JSON gives a discarded value instead of throwing,
    // and is_object then rejects it.
    const auto stored = nlohmann::json::parse(defaults->begin(), defaults->end(), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << std::string(defaults->begin(), defaults->end());
    // A failed save adds no saved count, while appOpens is 1 in this fresh home, which shows the
    // defaults were still written.
    EXPECT_FALSE(stored.contains("totalWallpapersSaved")) << stored.dump();
    EXPECT_EQ(stored.value("appOpens", 0), 1) << stored.dump();
}

TEST_F(ApplicationEndToEndTests, thirdSaveAsksForARatingAndItsNoLeadsToFeedbackStoredOnTheBackend)
{
    // The backend is shared by every test, so the check is one more Feedback object, not an exact
    // total.
    const auto before = backend->store->all("Feedback");
    ASSERT_TRUE(before) << before.error().message;
    const auto run = headless("wait 3\n"
                              "tap save\n"
                              "wait 3\n"
                              "tap save\n"
                              "wait 3\n"
                              // The second save asks about notifications first.
                              "expect alert New Wallpaper Notifications\n"
                              "tap Not Now\n"
                              "wait 1\n"
                              "tap save\n"
                              "wait 3\n"
                              "expect alert Enjoying the app?\n"
                              "tap No\n"
                              "wait 1\n"
                              "tap feedbackTextField\n"
                              "type Lovely wallpapers\n"
                              "tap Send\n"
                              "wait 0.5\n"
                              "expect banner Sent\n"
                              "expect photos 3\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("Message sent : Optional(\"Lovely wallpapers\")"), std::string::npos)
        << run.output;
    const auto after = backend->store->all("Feedback");
    ASSERT_TRUE(after) << after.error().message;
    ASSERT_EQ(after->size(), before->size() + 1);
    const auto& feedback = after->back();
    EXPECT_EQ(feedback.fields.value("feedback", ""), "Lovely wallpapers");
    // The default "-" tells an absent key from an empty one: the key must be present with empty
    // text.
    EXPECT_EQ(feedback.fields.value("email", "-"), "");
    EXPECT_NE(feedback.fields.value("basicDeviceData", "").find("App Version: "), std::string::npos)
        << feedback.fields.dump();
    // The stored ACL must not grant public read.
    EXPECT_FALSE(devbackend::ObjectStore::grantsPublicRead(feedback.acl)) << feedback.acl.dump();
}

TEST_F(ApplicationEndToEndTests, textGeneratorSavesTheTypedTextInItsGradient)
{
    auto image = onlySavedImage(headless(std::string(openTextGenerator) +
                                         "tap textView\n"
                                         "type Hello\n"
                                         "tap generate\n"
                                         // A spinner for 3 s, then the text cross-dissolves for 3 s.
                                         "wait 7\n"
                                         "tap save\n"
                                         "wait 0.5\n"
                                         "expect banner Saved\n"));
    ASSERT_TRUE(image);
    // The text is whatever differs from the canvas colour; its gradient runs from cyan on the left
    // to red on the right across the whole label, so short text shows only a shift in hue.
    const auto canvas = image->bitmap()->pixel(5, 5);
    const auto ink = inkBounds(*image, canvas, 60);
    ASSERT_TRUE(ink) << "no text on the saved canvas";
    EXPECT_GT(ink->width, image->bitmap()->width() / 10) << "\"Hello\" is wider than a tenth of the canvas";
    const auto left = meanColour(*image, *ink, 0.0, 0.25, canvas);
    const auto right = meanColour(*image, *ink, 0.75, 1.0, canvas);
    // Blue minus red is higher on the left than on the right; a drop of more than 30 shows the hue
    // shifts across the word.
    EXPECT_GT((left.blue - left.red) - (right.blue - right.red), 30)
        << "left " << left.red << "/" << left.blue << ", right " << right.red << "/" << right.blue;
}

TEST_F(ApplicationEndToEndTests, logoGeneratorAppliesTheSampleAndSavesIt)
{
    auto image =
        onlySavedImage(headless(std::string(openTextGenerator) + "tap logoGenerator\n"
                                                                 "wait 1\n"
                                                                 "tap applySample\n"
                                                                 "wait 1\n"
                                                                 "tap save\n"
                                                                 // The "Saved" banner waits for the 5 s hint
                                                                 // banner shown on arrival, 2 s ago.
                                                                 "wait 1\n"
                                                                 "expect banner Black or white png images\n"
                                                                 "expect no text Saved\n"
                                                                 "wait 2.7\n"
                                                                 "expect banner Saved\n"));
    ASSERT_TRUE(image);
    const auto background = image->bitmap()->pixel(5, 5);
    const auto ink = inkBounds(*image, background, 40);
    ASSERT_TRUE(ink) << "no logo on the saved canvas";
    // Painted white at the bottom, dark grey at the top.
    const auto top = meanColour(*image, *ink, 0.0, 1.0, background, 0.0, 0.3);
    const auto bottom = meanColour(*image, *ink, 0.0, 1.0, background, 0.7, 1.0);
    EXPECT_GT(bottom.green, top.green + 20) << "top " << top.green << ", bottom " << bottom.green;
}

TEST_F(ApplicationEndToEndTests, settingsFromTheGalleryOpensTheContactMail)
{
    const auto run = headless("wait 3\n"
                              "tap settings\n"
                              "wait 1\n"
                              "tap mail.send\n"
                              "wait 2\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    // onlyFile fails unless the outbox holds exactly one message, and its empty path then makes
    // read fail too.
    auto message = foundation::File::read(onlyFile(outbox()));
    ASSERT_TRUE(message) << message.error().message;
    EXPECT_NE(message->find("To: " + std::string(settings::supportEmailAddress)), std::string::npos)
        << *message;
    EXPECT_NE(message->find("Subject: Description"), std::string::npos) << *message;
    EXPECT_NE(message->find("Version: "), std::string::npos) << *message;
}

TEST_F(ApplicationEndToEndTests, aFailedExpectationExitsNonZeroAndShowsTheScreen)
{
    const auto run = headless("wait 1\n"
                              "expect banner Nothing like this\n");
    // Status 1 for a failed expectation; the error output names the script line, counting from 1,
    // and dumps the view tree, which lists the 'save' button.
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
    // The override holds while it is in scope, and the xvfb-run child inherits it.
    const testsupport::EnvironmentOverride asan("ASAN_OPTIONS", withoutLeakCheck());
    // -a picks a free display number; the virtual screen is 1280 x 1024 at 24 bits.
    const auto run = launch({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", WP_APPLICATION_BINARY,
                             "--screenshot", shot("window").string(), "--quit-after-first-frame"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    auto image = load(shot("window"));
    ASSERT_TRUE(image);
    // Not blank: the gallery's buttons stand out from its black background.
    const auto& bitmap = *image->bitmap();
    // Every third pixel is compared with the corner; more than 50 differing samples means more
    // than a plain fill was drawn.
    const auto corner = bitmap.pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < bitmap.height(); y += 3) {
        for (int x = 0; x < bitmap.width(); x += 3) {
            differing += bitmap.pixel(x, y) != corner ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 50);
}

TEST_F(ApplicationEndToEndTests, helpPrintsTheOptionsAndExitsWithoutAWindow)
{
    // With DISPLAY unset, --help must still succeed, so it needs no display.
    const testsupport::EnvironmentOverride x11("DISPLAY", std::nullopt);
    const auto run = launch({WP_APPLICATION_BINARY, "--help"});
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* option : {"--tablet", "--scale", "--headless", "--script", "--offline", "--screenshot",
                               "--quit-after-first-frame", "--help", "Ctrl+Q"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option << " missing from:\n" << run.output;
    }
}

// SDL has drivers that need no display and show nothing; a window opened there would wait for ever.
TEST_F(ApplicationEndToEndTests, withoutADisplayTheWindowExitsAtOnceNamingHeadless)
{
    const testsupport::EnvironmentOverride x11("DISPLAY", std::nullopt);
    const testsupport::EnvironmentOverride wayland("WAYLAND_DISPLAY", std::nullopt);
    const testsupport::EnvironmentOverride driver("SDL_VIDEODRIVER", std::nullopt);
    const testsupport::EnvironmentOverride asan("ASAN_OPTIONS", withoutLeakCheck());
    // timeout caps the run at 30 s, so a hanging window fails the test instead of blocking it.
    const auto run = launch({"timeout", "30", WP_APPLICATION_BINARY});
    EXPECT_EQ(run.status, 1) << "124 is a window that waited for the timeout\n" << run.errors;
    EXPECT_NE(run.errors.find("--headless"), std::string::npos) << run.errors;
}

// A user's session on an X server of its own: the window is resized to a shape other than the phone's,
// a click on the save button where it is now drawn saves the wallpaper, and Ctrl+Q quits with the
// defaults written.
TEST_F(ApplicationEndToEndTests, aResizedWindowTakesClicksWhereItDrawsAndCtrlQQuits)
{
    ASSERT_TRUE(services::Subprocess::isOnPath("Xvfb") && services::Subprocess::isOnPath("xdotool"))
        << "Xvfb or xdotool is missing: run scripts/install-deps";
    // Starts its own X server; an empty name means it failed, with the reason in error().
    const e2e::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << display.error();
    const testsupport::EnvironmentOverride x11("DISPLAY", display.name());
    const testsupport::EnvironmentOverride wayland("WAYLAND_DISPLAY", std::nullopt);
    const testsupport::EnvironmentOverride driver("SDL_VIDEODRIVER", std::nullopt);
    const testsupport::EnvironmentOverride asan("ASAN_OPTIONS", withoutLeakCheck());

    AppRun run;
    // launch blocks until the application exits, so it runs on a thread while xdotool drives it;
    // the Ctrl+Q below ends it.
    std::thread application([&] { run = launch({"timeout", "120", WP_APPLICATION_BINARY}); });
    // Each xdotool call is capped at 30 s and returns only the first line of output, such as the
    // window id from search.
    auto xdotool = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"timeout", "30", "xdotool"});
        const auto done = launch(args);
        EXPECT_EQ(done.status, 0) << args[3] << ": " << done.errors;
        return done.output.substr(0, done.output.find('\n'));
    };
    // --sync waits until a window whose name matches exactly "Wallpapers" exists.
    const std::string window = xdotool({"search", "--sync", "--name", "^Wallpapers$"});

    // 1000 x 600 pixels: the 390 x 844 point screen at 600/844 pixels a point is 277 pixels wide, 361
    // pixels from the left. The save button's middle is 195 points from the left, 60 from the bottom.
    xdotool({"windowsize", "--sync", window, "1000", "600"});
    // scale = 600 / 844 ≈ 0.711, so saveX = 361 + int(195 × 0.711) = 361 + 138 = 499 and saveY =
    // int(784 × 0.711) = 557, where 784 = 844 − 60.
    const double scale = 600.0 / 844;
    const std::string saveX = std::to_string(361 + int(195 * scale));
    const std::string saveY = std::to_string(int(784 * scale));
    // The first page is saved once it has loaded; clicks before that find nothing to save.
    bool saved = false;
    // Up to 30 clicks about a second apart; the loop stops once a photo appears, and does not run
    // when the window search found nothing.
    for (int attempt = 0; attempt < 30 && !saved && !window.empty(); ++attempt) {
        xdotool({"mousemove", "--window", window, saveX, saveY, "click", "1"});
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::error_code error;
        // The error_code overloads keep a missing photo folder from throwing; it simply counts as
        // not saved.
        saved = std::filesystem::exists(photos(), error) && !std::filesystem::is_empty(photos(), error);
    }
    EXPECT_TRUE(saved) << "no click on the save button landed";

    xdotool({"key", "ctrl+q"});
    // join waits for the launch thread, which ends on Ctrl+Q or, at the latest, when the 120 s
    // timeout fires.
    application.join();
    EXPECT_EQ(run.status, 0) << "124 is a window that did not quit\n" << run.errors;
    const auto defaults = foundation::File::read(home_ / "config" / "defaults.json");
    ASSERT_TRUE(defaults) << defaults.error().message;
    // Finding the saved-count key shows the defaults were written on the Ctrl+Q exit.
    EXPECT_NE(defaults->find("\"totalWallpapersSaved\""), std::string::npos) << "written before quitting:\n"
                                                                             << *defaults;
}

} // namespace
