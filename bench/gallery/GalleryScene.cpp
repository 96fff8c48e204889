/*
 * Sets up a gallery scene for benchmarks. The constructor swaps in a temporary defaults file, a
 * recording photo album, an always-reachable probe and a test client over DownloadingService, and
 * the destructor undoes them after waiting for background work. open loads the storyboard's
 * gallery into a window, pageForward drives touches and frames, and drain alternates between
 * waiting for workers and pumping the virtual queue. Every main-thread piece runs through step,
 * which reports wall time and thread processor time to onStep.
 */
#include "bench/gallery/GalleryScene.h"

#include "bench/gallery/DownloadingService.h"
#include "platform/services/ReachabilityProbe.h"
#include "platform/services/RecordingPhotoAlbum.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Storyboard.h"

#include <chrono>
#include <ctime>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace benchsupport {

// Adds up the sizes of the regular files open in this process whose /proc link target ends in "
// (deleted)". An unreadable fd directory gives 0, and an unreadable link is skipped.
std::int64_t unnamedFileBytes()
{
    std::int64_t total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        struct stat status {};
        if (target.ends_with(" (deleted)") && ::stat(entry.path().c_str(), &status) == 0 &&
            S_ISREG(status.st_mode)) {
            total += status.st_size;
        }
    }
    return total;
}

GalleryScene::GalleryScene()
{
    std::random_device random;
    // A random suffix makes it unlikely that two scenes share a folder.
    folder_ = std::filesystem::temp_directory_path() / ("gallery-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);

    console_ = std::make_unique<foundation::Console::Capture>();
    client_ = std::make_unique<backend::ScopedTestClient>(std::make_shared<DownloadingService>());
    // setStandard returns the defaults it replaces, and the destructor puts them back.
    previousDefaults_ = foundation::UserDefaults::setStandard(
        std::make_shared<foundation::UserDefaults>(folder_ / "defaults.json"));
    previousAlbum_ = services::PhotoAlbum::setCurrent(std::make_shared<services::RecordingPhotoAlbum>());
    // Any address probed reports reachable.
    services::ReachabilityProbe::setFlagsSource(
        [](const sockaddr_in&) { return std::optional(services::reachabilityFlagReachable); });
}

GalleryScene::~GalleryScene()
{
    // Background work finishes before anything it may touch is released; animations are cancelled
    // before the window drops its controller.
    waitForBackgroundWork();
    ui::Animator::cancelAll();
    if (window_) {
        window_->setRootViewController(nullptr);
    }
    gallery.reset();
    window_.reset();
    services::ReachabilityProbe::setFlagsSource({});
    services::PhotoAlbum::setCurrent(previousAlbum_);
    foundation::UserDefaults::setStandard(previousDefaults_);
    // The client goes after the swapped-in services are restored, and the folder holding the
    // defaults file is removed last.
    client_.reset();
    console_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void GalleryScene::open()
{
    // A storyboard that fails to load throws with its error message.
    auto storyboard = sandbox_.loader().storyboard("Main");
    if (!storyboard) {
        throw std::runtime_error(storyboard.error().message);
    }
    auto navigation = (*storyboard)->instantiateInitialViewController();
    gallery = std::dynamic_pointer_cast<MainViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(navigation)->topViewController());
    window_ = ui::Window::create({0, 0, 390, 844});
    // Attaching and the first layout are one timed step; drain then runs whatever they posted.
    step([&] {
        window_->setRootViewController(navigation);
        window_->layoutIfNeeded();
    });
    drain();
}

namespace {

double threadSeconds()
{
    // Counts only this thread's processor time, so time spent descheduled is left out.
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

void GalleryScene::step(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = threadSeconds();
    work();
    const double cpu = threadSeconds() - startCpu;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // onStep may be empty; the paging benchmark sets it after open, so open's steps go unreported.
    if (onStep) {
        onStep(seconds, cpu);
    }
}

void GalleryScene::nextFrame()
{
    // The virtual clock moves exactly one frame, 1/60 s, and the work that became due runs in one
    // timed pump.
    sandbox_.clock().advance(frame);
    step([&] { sandbox_.queue().pump(); });
}

void GalleryScene::drain()
{
    // A download's answer is posted to the queue, its decoding goes to a worker, and the decoded image
    // comes back to the queue: rounds until one finds nothing to do.
    for (;;) {
        waitForBackgroundWork();
        std::size_t ran = 0;
        step([&] { ran = sandbox_.queue().pump(); });
        // Draining stops at the first pump that ran nothing.
        if (ran == 0) {
            return;
        }
    }
}

void GalleryScene::pageForward()
{
    constexpr int moves = 6;
    step([&] { window_->sendTouch(ui::TouchPhase::began, {350, 200}); });
    for (int i = 1; i <= moves; ++i) {
        nextFrame();
        // Six moves carry the touch from x 350 to 100, at 350 - 250 i / 6; for example, i = 3 puts
        // it at 225.
        step([&] { window_->sendTouch(ui::TouchPhase::moved, {350.0 - 250.0 * i / moves, 200}); });
    }
    step([&] { window_->sendTouch(ui::TouchPhase::ended, {100, 200}); });
    // The paging animation's frames, truncated, plus two; a pagingDuration of 0.3 s would give 18
    // + 2 = 20 frames.
    const int settleFrames = static_cast<int>(ui::CollectionView::pagingDuration / frame) + 2;
    for (int i = 0; i < settleFrames; ++i) {
        nextFrame();
    }
}

} // namespace benchsupport
