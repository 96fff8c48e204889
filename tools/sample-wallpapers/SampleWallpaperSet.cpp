/*
 * Lists the sample wallpapers with their seed and design, renders one into JPEG bytes, or renders
 * all of them across up to four threads and returns the files in list order. A failure is returned
 * with the message of the earliest failing entry in the list.
 */
#include "tools/sample-wallpapers/SampleWallpaperSet.h"

#include "tools/sample-wallpapers/JpegEncoder.h"
#include "tools/sample-wallpapers/SampleDesigns.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace samplewallpapers {

const std::vector<SampleWallpaper>& SampleWallpaperSet::entries()
{
    // Built once on first call; renderAll's worker threads only read it afterwards.
    static const std::vector<SampleWallpaper> all = {
        {"wallpaper-01.jpg", 1, false, "", 0x5eed0001, designs::dawnMountains},
        {"wallpaper-02.jpg", 2, false, "", 0x5eed0002, designs::oceanWaves},
        {"wallpaper-03.jpg", 3, false, "", 0x5eed0003, designs::bokeh},
        {"wallpaper-04.jpg", 4, false, "", 0x5eed0004, designs::nightSky},
        {"wallpaper-05.jpg", 5, false, "", 0x5eed0005, designs::aurora},
        // Two entries share an order number, so that sorting with equal keys gets exercised.
        {"wallpaper-06.jpg", 6, false, "", 0x5eed0006, designs::rings},
        {"wallpaper-07.jpg", 6, false, "", 0x5eed0007, designs::clouds},
        {"wallpaper-08.jpg", 7, false, "", 0x5eed0008, designs::pastelGeometry},
        {"wallpaper-09.jpg", 8, false, "", 0x5eed0009, designs::dunes},
        {"wallpaper-10.jpg", 9, true, "https://example.com/wallpapers-pro", 0x5eed000a, designs::goldBadge},
        {"wallpaper-11.jpg", 10, false, "", 0x5eed000b, designs::forestMist},
        {"wallpaper-12.jpg", 11, false, "", 0x5eed000c, designs::neonGrid},
    };
    return all;
}

foundation::Result<std::vector<unsigned char>> SampleWallpaperSet::render(const SampleWallpaper& entry)
{
    Canvas canvas(width, height);
    // A fresh generator from the entry's seed makes each image independent of which thread draws
    // it and in what order.
    Random random(entry.seed);
    entry.draw(canvas, random);
    auto jpeg = JpegEncoder::encode(canvas.toRgb8(), width, height, jpegQuality);
    if (!jpeg) {
        return foundation::Result<std::vector<unsigned char>>::failure("sample wallpaper " + entry.fileName +
                                                                       ": " + jpeg.error().message);
    }
    return jpeg;
}

foundation::Result<std::vector<std::vector<unsigned char>>> SampleWallpaperSet::renderAll()
{
    using Jpeg = std::vector<unsigned char>;
    const auto& all = entries();
    std::vector<std::optional<foundation::Result<Jpeg>>> results(all.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each next++ hands an index to exactly one thread, so no two threads write the same slot;
        // a thread stops at its first index past the end.
        for (auto i = next++; i < all.size(); i = next++) {
            results[i] = render(all[i]);
        }
    };
    // hardware_concurrency can return 0, which the clamp turns into one worker; the calling thread
    // counts as a worker, so only workers − 1 threads start.
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<Jpeg> files;
    // Every slot is filled by now, because every index below the size was claimed and rendered
    // before the joins returned.
    for (auto& result : results) {
        if (!result->ok()) {
            return foundation::Result<std::vector<Jpeg>>::failure(result->error().message);
        }
        files.push_back(std::move(result->value()));
    }
    return files;
}

} // namespace samplewallpapers
