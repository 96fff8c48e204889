/*
 * Keeps the notification permission answer in a JSON state file and serves every request on one
 * dedicated worker thread. requestAuthorization and getNotificationSettings post to that thread
 * and read the file through load. When no answer is stored, completions queue in waiting_, the
 * prompt runs on the caller's main queue, and its result is posted back to the worker thread,
 * where answered writes the file and calls the queued completions. A mutex-guarded shared pointer
 * holds the process-wide centre, which current makes lazily and setCurrent swaps.
 */
#include "platform/services/NotificationCenter.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/File.h"
#include "platform/services/AlertAuthorizationPrompt.h"
#include "platform/services/ServiceFolders.h"

#include <mutex>
#include <nlohmann/json.hpp>

namespace services {

namespace {

// One thread, so that the centre's state needs no lock and answers keep their order.
dispatch::WorkerPool& centerThread()
{
    // Function-local static, so the pool starts on first use; its single thread runs the centre's
    // tasks one after another.
    static dispatch::WorkerPool pool("notification-center", 1);
    return pool;
}

std::mutex currentMutex;
std::shared_ptr<NotificationCenter> currentCenter;

} // namespace

std::shared_ptr<NotificationCenter> NotificationCenter::current()
{
    std::lock_guard lock(currentMutex);
    // Made under the lock, so concurrent first callers share one centre.
    if (!currentCenter) {
        currentCenter = std::make_shared<NotificationCenter>(ServiceFolders::data() / fileName,
                                                             std::make_shared<AlertAuthorizationPrompt>());
    }
    return currentCenter;
}

std::shared_ptr<NotificationCenter> NotificationCenter::setCurrent(std::shared_ptr<NotificationCenter> center)
{
    std::lock_guard lock(currentMutex);
    // The replaced centre is returned so a caller can put it back later; storing null makes the
    // next current() build a fresh default centre.
    auto previous = std::move(currentCenter);
    currentCenter = std::move(center);
    return previous;
}

NotificationCenter::NotificationCenter(std::filesystem::path stateFile,
                                       std::shared_ptr<AuthorizationPrompt> prompt)
    : stateFile_(std::move(stateFile)), prompt_(std::move(prompt))
{
}

NotificationSettings NotificationCenter::load() const
{
    NotificationSettings settings;
    auto text = foundation::File::read(stateFile_);
    if (!text) {
        return settings;
    }
    // A damaged file counts as no answer: the user is asked again and the file replaced.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    // A parse failure, a non-object, or a missing or non-integer status all fall back to the
    // defaults: notDetermined with no options.
    if (!json.is_object() || !json.contains("authorizationStatus") ||
        !json["authorizationStatus"].is_number_integer()) {
        return settings;
    }
    const auto status = json["authorizationStatus"].get<int>();
    // Integers other than 1 and 2 leave the status notDetermined. Options are read only when
    // authorized, so a denied answer never reports enabled options.
    if (status == static_cast<int>(AuthorizationStatus::authorized)) {
        settings.authorizationStatus = AuthorizationStatus::authorized;
        if (json.contains("options") && json["options"].is_number_unsigned()) {
            settings.enabledOptions = json["options"].get<AuthorizationOptions>();
        }
    } else if (status == static_cast<int>(AuthorizationStatus::denied)) {
        settings.authorizationStatus = AuthorizationStatus::denied;
    }
    return settings;
}

void NotificationCenter::requestAuthorization(AuthorizationOptions options,
                                              AuthorizationCompletion completion)
{
    // The captured self keeps the centre alive until the prompt's answer is handled, even if
    // current() is replaced meanwhile.
    auto self = shared_from_this();
    auto mainQueue = dispatch::MainQueue::currentShared();
    centerThread().async([self, mainQueue, options, completion = std::move(completion)]() mutable {
        const auto settings = self->load();
        if (settings.authorizationStatus != AuthorizationStatus::notDetermined) {
            if (completion) {
                completion(settings.authorizationStatus == AuthorizationStatus::authorized, std::nullopt);
            }
            return;
        }
        // Queued before the asking_ check, so a request that arrives while the prompt is open gets
        // that same prompt's answer.
        self->waiting_.push_back(std::move(completion));
        if (self->asking_) {
            return;
        }
        self->asking_ = true;
        // The prompt runs on the queue captured from the caller. Its callback posts back to the
        // centre thread because answered touches asking_ and waiting_.
        mainQueue->async([self, options] {
            self->prompt_->ask(options, [self, options](foundation::Result<bool> allowed) {
                centerThread().async(
                    [self, options, allowed = std::move(allowed)] { self->answered(options, allowed); });
            });
        });
    });
}

void NotificationCenter::answered(AuthorizationOptions options, const foundation::Result<bool>& allowed)
{
    asking_ = false;
    // clear() puts the moved-from vector into a known empty state. With asking_ already false, the
    // next undetermined request starts a new question.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    bool granted = false;
    std::optional<foundation::Error> error;
    // A prompt error writes nothing, so the status stays notDetermined and a later request asks
    // again; completions get granted false with the error.
    if (!allowed) {
        error = allowed.error();
    } else {
        granted = *allowed;
        // Granted with options 5 writes {"authorizationStatus": 2, "options": 5}; a denial writes
        // status 1 with options 0.
        nlohmann::json state = {
            {"authorizationStatus",
             static_cast<int>(granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied)},
            {"options", granted ? options : 0u}};
        // On a failed save, completions still get the user's answer in granted, together with this
        // error.
        if (auto saved = foundation::File::writeAtomically(stateFile_, state.dump(2) + "\n"); !saved) {
            error =
                foundation::Error{"the permission answer could not be remembered: " + saved.error().message};
        }
    }
    for (auto& completion : waiting) {
        if (completion) {
            completion(granted, error);
        }
    }
}

void NotificationCenter::getNotificationSettings(SettingsCompletion completion)
{
    auto self = shared_from_this();
    // Settings are read on the centre thread, so they include any answer that answered has already
    // written.
    centerThread().async([self, completion = std::move(completion)] {
        const auto settings = self->load();
        if (completion) {
            completion(settings);
        }
    });
}

} // namespace services
