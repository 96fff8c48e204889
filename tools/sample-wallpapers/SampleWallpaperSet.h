#pragma once

#include "platform/foundation/Result.h"
#include "tools/sample-wallpapers/Canvas.h"
#include "tools/sample-wallpapers/Random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplewallpapers {

// One picture of the sample set with the "Data" fields the development backend stores for it.
struct SampleWallpaper {
    std::string fileName;
    std::int64_t order = 0;
    bool isAd = false;
    std::string adLink; // empty unless isAd
    std::uint64_t seed = 0;
    void (*draw)(Canvas&, Random&) = nullptr;
};

// The dozen phone-size sample wallpapers: every "order" number distinct but for one shared pair, and
// one entry that is an advertisement with an https link. Each is drawn from its own fixed seed, so an
// entry renders to the same bytes every time and independently of the others.
class SampleWallpaperSet {
public:
    static constexpr int width = 1170;
    static constexpr int height = 2532;
    static constexpr int jpegQuality = 90;

    static const std::vector<SampleWallpaper>& entries();
    // The JPEG file of one entry.
    static foundation::Result<std::vector<unsigned char>> render(const SampleWallpaper& entry);
    // The JPEG files of all entries, in the order of entries(), drawn a few at a time in parallel
    // (each picture in progress holds about 45 MB).
    static foundation::Result<std::vector<std::vector<unsigned char>>> renderAll();
};

} // namespace samplewallpapers
