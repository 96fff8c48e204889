#pragma once

#include "platform/backend/ScopedTestClient.h"

#include <memory>

namespace shellbench {

// The object store as the gallery finds it: an in-memory backend serving `pages` full-screen JPEG
// wallpapers. Made before the application is launched, so that the application keeps this client.
class SampleGallery {
public:
    explicit SampleGallery(int pages);
    ~SampleGallery();
    SampleGallery(const SampleGallery&) = delete;
    SampleGallery& operator=(const SampleGallery&) = delete;

private:
    backend::ScopedTestClient client_;
};

} // namespace shellbench
