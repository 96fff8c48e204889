#pragma once

#include "platform/backend/InMemoryService.h"
#include "platform/dispatch/WorkerPool.h"

#include <memory>

namespace benchsupport {

/*
 * The in-memory backend with downloads that arrive as the HTTP client's do: each file's bytes are
 * copied for its request on a worker thread of its own, never in the main thread's call, so a
 * benchmark of the gallery times the gallery and not the stand-in, and every page still holds a copy
 * of its own. Everything else is answered by `memory` inside the call.
 */
class DownloadingService : public backend::Service {
public:
    explicit DownloadingService(std::shared_ptr<backend::InMemoryService> memory);

    void findObjects(backend::QueryRequest request,
                     std::function<void(backend::QueryResponse)> done) override;
    void saveObject(backend::ObjectRecord record, std::function<void(backend::SaveResponse)> done) override;
    void saveInstallation(backend::InstallationRecord record,
                          std::function<void(backend::SaveResponse)> done) override;
    void fetchFile(backend::File file, std::function<void(backend::FileResponse)> done) override;

private:
    std::shared_ptr<backend::InMemoryService> memory_;
    // As many transfers at once as the HTTP client's own pool.
    dispatch::WorkerPool downloads_{"bench-downloads", 4};
};

} // namespace benchsupport
