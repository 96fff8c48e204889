#pragma once

#include "bench/support/PeakMemory.h"
#include "bench/support/VirtualTimeSandbox.h"
#include "gallery/MainViewController.h"
#include "platform/backend/InMemoryService.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

// Bytes in the files without a name that the process holds open (images keep their published files
// there, outside resident memory).
std::int64_t unnamedFileBytes();

/*
 * The application's gallery from the real Main.json in a 390 x 844 window, in a VirtualTimeSandbox whose
 * clock the benchmark moves frame by frame, over the in-memory backend with downloads on worker threads
 * (DownloadingService). Every main-thread step (a touch, a pump of the queue) can be timed through
 * `step`.
 */
class GalleryScene {
public:
    static constexpr double frame = 1.0 / 60.0;

    GalleryScene();
    ~GalleryScene();
    GalleryScene(const GalleryScene&) = delete;
    GalleryScene& operator=(const GalleryScene&) = delete;

    backend::InMemoryService& backend() { return client_->memory(); }
    void open();
    // Moves the clock one frame and runs what became due.
    void nextFrame();
    // Waits (in real time) for work on other threads, then runs what it posted, without moving the clock.
    void drain();
    // A drag of most of a page to the left, released, and the frames to settle on the next page.
    void pageForward();

    // Every main-thread step goes through here; `onStep` sees its duration in seconds, on the wall
    // clock and in the main thread's own processor time (which other processes on a busy machine do
    // not inflate).
    void step(const std::function<void()>& work);
    std::function<void(double wallSeconds, double cpuSeconds)> onStep;

    std::shared_ptr<MainViewController> gallery;

private:
    benchsupport::VirtualTimeSandbox sandbox_;
    std::filesystem::path folder_;
    std::unique_ptr<foundation::Console::Capture> console_;
    std::unique_ptr<backend::ScopedTestClient> client_;
    std::shared_ptr<foundation::UserDefaults> previousDefaults_;
    std::shared_ptr<services::PhotoAlbum> previousAlbum_;
    std::shared_ptr<ui::Window> window_;
};

} // namespace benchsupport
