#include "platform/services/StoreReview.h"

#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/File.h"
#include "platform/services/KeyWindow.h"
#include "platform/services/ServiceFolders.h"
#include "platform/ui/AlertController.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

namespace services {

namespace {

std::mutex currentMutex;
std::shared_ptr<StoreReview> currentReview;

// One thread, so that the answer is written after the "asked" mark, never before it.
dispatch::WorkerPool& writer()
{
    static dispatch::WorkerPool pool("store-review", 1);
    return pool;
}

} // namespace

StoreReview::StoreReview(std::filesystem::path stateFile) : stateFile_(std::move(stateFile)) {}

std::shared_ptr<StoreReview> StoreReview::current()
{
    std::lock_guard lock(currentMutex);
    if (!currentReview) {
        currentReview = std::make_shared<StoreReview>(ServiceFolders::data() / fileName);
    }
    return currentReview;
}

std::shared_ptr<StoreReview> StoreReview::setCurrent(std::shared_ptr<StoreReview> review)
{
    std::lock_guard lock(currentMutex);
    auto previous = std::move(currentReview);
    currentReview = std::move(review);
    return previous;
}

void StoreReview::requestReview()
{
    current()->request();
}

const char* StoreReview::starTitle(int stars)
{
    static constexpr const char* titles[] = {"1 Star", "2 Stars", "3 Stars", "4 Stars", "5 Stars"};
    return titles[std::clamp(stars, 1, 5) - 1];
}

bool StoreReview::alreadyAsked() const
{
    // Any file counts, even a damaged one: asking twice is worse than not asking.
    return askedThisRun_ || std::filesystem::exists(stateFile_);
}

void StoreReview::flush()
{
    writer().waitUntilIdle();
}

void StoreReview::remember(std::optional<int> stars)
{
    rating_ = stars;
    nlohmann::json state = {{"asked", true}, {"rating", stars ? nlohmann::json(*stars) : nlohmann::json()}};
    // The answer only keeps the sheet from coming back; nobody waits for the disk.
    writer().async([file = stateFile_, text = state.dump(2) + "\n"] {
        (void)foundation::File::writeAtomically(file, text);
    });
}

void StoreReview::request()
{
    ++requests_;
    if (alreadyAsked()) {
        return;
    }
    auto presenter = KeyWindow::topViewController();
    if (!presenter) {
        return; // nothing on screen to ask over: the next request may still ask
    }
    askedThisRun_ = true;
    ++sheets_;
    auto sheet =
        ui::AlertController::create("Rate " + KeyWindow::applicationName(),
                                    "How many stars would you give it?", ui::AlertControllerStyle::alert);
    std::weak_ptr<StoreReview> weakSelf = shared_from_this();
    for (int stars = 5; stars >= 1; --stars) {
        sheet->addAction(ui::AlertAction::create(starTitle(stars), ui::AlertActionStyle::defaultStyle,
                                                 [weakSelf, stars](ui::AlertAction&) {
                                                     if (auto self = weakSelf.lock()) {
                                                         self->remember(stars);
                                                     }
                                                 }));
    }
    sheet->addAction(
        ui::AlertAction::create(notNowTitle, ui::AlertActionStyle::cancel, [weakSelf](ui::AlertAction&) {
            if (auto self = weakSelf.lock()) {
                self->remember(std::nullopt);
            }
        }));
    sheet_ = sheet;
    // The sheet counts as asked from the moment it shows: a later run must not ask again.
    remember(std::nullopt);
    presenter->present(sheet, true);
}

} // namespace services
