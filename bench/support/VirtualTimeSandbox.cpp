/*
 * Builds the environment that screen benchmarks run in. The sandbox installs its own main queue
 * and interface loader as current when it is built and puts the earlier ones back when it goes.
 * The class registry is filled once per process, and resources are found through the environment
 * or the executable's location.
 */
#include "bench/support/VirtualTimeSandbox.h"

#include "app/AppClasses.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ClassRegistry.h"

#include <cstdlib>
#include <mutex>

namespace benchsupport {

namespace {

// Real time a benchmark waits at most for background work.
constexpr double backgroundLimitSeconds = 60;

// The shared registry, with the application's classes in it.
std::shared_ptr<ui::ClassRegistry> applicationClasses()
{
    static std::once_flag registered;
    std::call_once(registered, registerApplicationClasses);
    return ui::ClassRegistry::sharedPointer();
}

} // namespace

std::filesystem::path resourcesDirectory()
{
    // An unset or empty variable falls through to the fallback, so /x/build/rel/bench/prog
    // resolves to /x/build/rel/resources.
    if (const char* dir = std::getenv("WP_RESOURCES_DIR"); dir && *dir) {
        return dir;
    }
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources";
}

// Members start in declaration order, so the queue is built on the clock that already exists, and
// each setCurrent hands back the object it replaced.
VirtualTimeSandbox::VirtualTimeSandbox()
    : clock_(std::make_shared<dispatch::VirtualClock>()),
      queue_(std::make_shared<dispatch::MainQueue>(clock_)),
      previousQueue_(dispatch::MainQueue::setCurrent(queue_)),
      loader_(std::make_shared<ui::InterfaceLoader>(applicationClasses(), resourcesDirectory())),
      previousLoader_(ui::InterfaceLoader::setCurrent(loader_))
{
    queue_->bindToCurrentThread();
}

VirtualTimeSandbox::~VirtualTimeSandbox()
{
    // Background work is drained before anything is restored, so it still finds this sandbox's
    // queue and loader current. The loader and queue are then put back in the reverse order of
    // their installation.
    waitForBackgroundWork();
    ui::Animator::cancelAll();
    ui::InterfaceLoader::setCurrent(previousLoader_);
    dispatch::MainQueue::setCurrent(previousQueue_);
}

void waitForBackgroundWork()
{
    dispatch::WorkerPool::waitUntilAllIdle(backgroundLimitSeconds);
}

} // namespace benchsupport
