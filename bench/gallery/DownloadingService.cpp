#include "bench/gallery/DownloadingService.h"

namespace benchsupport {

DownloadingService::DownloadingService(std::shared_ptr<backend::InMemoryService> memory)
    : memory_(std::move(memory))
{
}

void DownloadingService::findObjects(backend::QueryRequest request,
                                     std::function<void(backend::QueryResponse)> done)
{
    memory_->findObjects(std::move(request), std::move(done));
}

void DownloadingService::saveObject(backend::ObjectRecord record,
                                    std::function<void(backend::SaveResponse)> done)
{
    memory_->saveObject(std::move(record), std::move(done));
}

void DownloadingService::saveInstallation(backend::InstallationRecord record,
                                          std::function<void(backend::SaveResponse)> done)
{
    memory_->saveInstallation(std::move(record), std::move(done));
}

void DownloadingService::fetchFile(backend::File file, std::function<void(backend::FileResponse)> done)
{
    downloads_.async([memory = memory_, file = std::move(file), done = std::move(done)]() mutable {
        memory->fetchFile(std::move(file), std::move(done));
    });
}

} // namespace benchsupport
