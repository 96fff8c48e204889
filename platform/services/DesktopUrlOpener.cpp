#include "platform/services/DesktopUrlOpener.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/Console.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/Subprocess.h"

namespace services {

namespace {

// Openers can take a while (a browser started in the foreground), so they get threads of their own.
dispatch::WorkerPool& openerThreads()
{
    static dispatch::WorkerPool pool("url-opener", 2);
    return pool;
}

// The completion moves into the main-queue task, so what it holds is released on the main thread.
void answer(const std::shared_ptr<dispatch::MainQueue>& queue, UrlOpener::Completion completion, bool success)
{
    if (completion) {
        queue->async([completion = std::move(completion), success] { completion(success); });
    }
}

} // namespace

DesktopUrlOpener::DesktopUrlOpener()
    : DesktopUrlOpener("xdg-open", [] { return PhotoAlbum::current()->folder(); })
{
}

DesktopUrlOpener::DesktopUrlOpener(std::string openerProgram, FolderSource photoFolder)
    : opener_(std::move(openerProgram)), photoFolder_(std::move(photoFolder))
{
}

UrlOpenDecision DesktopUrlOpener::decide(std::string_view url) const
{
    const bool wantsFolder = UrlOpenPolicy::scheme(url) == "photos-redirect";
    return UrlOpenPolicy::decide(url, wantsFolder && photoFolder_ ? photoFolder_() : std::filesystem::path(),
                                 opener_);
}

bool DesktopUrlOpener::canOpenURL(std::string_view url) const
{
    return decide(url).accepted() && Subprocess::isOnPath(opener_);
}

void DesktopUrlOpener::openURL(std::string_view url, Completion completion)
{
    auto queue = dispatch::MainQueue::currentShared();
    UrlOpenDecision decision = decide(url);
    if (!decision.accepted()) {
        answer(queue, std::move(completion), false);
        return;
    }
    openerThreads().async(
        [queue, completion = std::move(completion), decision = std::move(decision)]() mutable {
            if (decision.kind == UrlOpenDecision::Kind::photoLibrary) {
                // An empty library is still a place to show, and the opener fails on a missing folder.
                std::error_code ignored;
                std::filesystem::create_directories(decision.argv.back(), ignored);
            }
            auto outcome = Subprocess::run(decision.argv);
            if (!outcome) {
                foundation::Console::print("cannot open URL: " + outcome.error().message);
            } else if (outcome->exitStatus != 0) {
                foundation::Console::print("cannot open URL: " + decision.argv.front() +
                                           " exited with status " + std::to_string(outcome->exitStatus));
            }
            answer(queue, std::move(completion), outcome && outcome->exitStatus == 0);
        });
}

} // namespace services
