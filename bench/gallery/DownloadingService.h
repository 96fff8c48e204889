#pragma once

#include "platform/backend/InMemoryService.h"
#include "platform/dispatch/WorkerPool.h"

namespace benchsupport {

/*
 * The in-memory backend with downloads that arrive as the HTTP client's do: each file's bytes are
 * copied for its request on a worker thread of its own, never in the main thread's call, so a
 * benchmark of the gallery times the gallery and not the stand-in, and every page still holds a copy
 * of its own. Everything else is answered inside the call, as the in-memory backend does.
 */
class DownloadingService : public backend::InMemoryService {
public:
    void fetchFile(backend::File file, std::function<void(backend::FileResponse)> done) override;

private:
    // As many transfers at once as the HTTP client's own pool. Destroyed first, so the downloads it
    // still runs finish while the store they read is there.
    dispatch::WorkerPool downloads_{"bench-downloads", 4};
};

} // namespace benchsupport
