/*
 * Moves each file fetch onto the download pool, where the in-memory backend answers it and calls
 * done.
 */
#include "bench/gallery/DownloadingService.h"

namespace benchsupport {

void DownloadingService::fetchFile(backend::File file, std::function<void(backend::FileResponse)> done)
{
    downloads_.async([this, file = std::move(file), done = std::move(done)]() mutable {
        InMemoryService::fetchFile(std::move(file), std::move(done));
    });
}

} // namespace benchsupport
