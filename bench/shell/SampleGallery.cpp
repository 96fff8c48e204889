#include "bench/shell/SampleGallery.h"

#include "bench/support/SampleWallpaper.h"
#include "platform/services/ReachabilityProbe.h"

#include <optional>
#include <string>

namespace shellbench {

SampleGallery::SampleGallery(int pages)
{
    // The network counts as there, whatever this machine's routes say.
    services::ReachabilityProbe::setFlagsSource(
        [](const sockaddr_in&) { return std::optional(services::reachabilityFlagReachable); });
    // A few different pictures are enough to keep every page a real decode.
    constexpr int pictures = 4;
    std::vector<std::vector<std::uint8_t>> jpegs;
    for (int i = 0; i < pictures; ++i) {
        jpegs.push_back(benchsupport::sampleWallpaperJpeg(i));
    }
    for (int i = 0; i < pages; ++i) {
        auto file =
            client_.memory().addFile("page" + std::to_string(i) + ".jpg", jpegs[std::size_t(i % pictures)]);
        client_.memory().addObject("Data", {{"order", i}, {"image", file}});
    }
}

SampleGallery::~SampleGallery()
{
    services::ReachabilityProbe::setFlagsSource({});
}

} // namespace shellbench
