#include "platform/backend/File.h"

#include "platform/backend/Client.h"
#include "platform/backend/Service.h"
#include "platform/dispatch/MainQueue.h"

namespace backend {

void File::getDataInBackground(DataCompletion completion) const
{
    auto queue = dispatch::MainQueue::currentShared();
    // Moved into the main-queue task, so that what the completion holds is released on the main thread.
    auto deliver = [queue, completion = std::move(completion)](FileResponse response) mutable {
        queue->async([completion = std::move(completion), response = std::move(response)]() mutable {
            if (completion) {
                completion(std::move(response.data), std::move(response.error));
            }
        });
    };
    auto service = Client::service();
    if (!service) {
        deliver({std::nullopt, Error{Error::Kind::NotInitialized, 0,
                                     "file \"" + name_ + "\": the backend client is not initialized"}});
        return;
    }
    service->fetchFile(*this, std::move(deliver));
}

} // namespace backend
