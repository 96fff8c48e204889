#include "bench/gallery/GalleryScene.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int pageWidth = 1170;
constexpr int pageHeight = 2532;
constexpr int pageCount = 200;

// A photo-like full-screen JPEG: a diagonal gradient with fixed-seed noise, so it compresses like a
// picture and not like a flat colour.
std::vector<std::uint8_t> sampleJpeg()
{
    auto bitmap = graphics::Bitmap::create(pageWidth, pageHeight, graphics::Bitmap::Fill::uninitialized);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < pageHeight; ++y) {
        auto* row = (*bitmap)->row(y);
        for (int x = 0; x < pageWidth; ++x) {
            const auto channel = [&](int base) {
                return static_cast<std::uint32_t>(std::clamp(base + noise(random), 0, 255));
            };
            const int r = 40 + 180 * x / pageWidth;
            const int g = 30 + 200 * y / pageHeight;
            const int b = 200 - 150 * (x + y) / (pageWidth + pageHeight);
            row[x] = 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    auto image = graphics::Image::withBitmap(*bitmap, 1, true);
    return *graphics::encodeJPEG(*image, 0.9);
}

// The kernel's high-water mark of resident memory, which `resetPeak` sets back to the current size.
std::int64_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return 0;
}

bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Paging through 200 full-screen JPEG pages, each download decoded and faded in, the release windows
// firing on the way. Reports the peak memory above what the process held before the gallery opened,
// in decoded pages (bound: 20), and the longest main-thread step once the gallery is on screen: a
// touch, or one turn of the main queue with the downloads arriving (target: under 8 ms).
void BM_PageThroughTwoHundredPhotos(benchmark::State& state)
{
    const auto jpeg = sampleJpeg();
    const double decodedPage = static_cast<double>(pageWidth) * pageHeight * 4;
    for (auto _ : state) {
        benchsupport::GalleryScene scene;
        for (int i = 0; i < pageCount; ++i) {
            auto file = scene.backend().addFile("page" + std::to_string(i) + ".jpg", jpeg);
            scene.backend().addObject("Data", {{"order", i}, {"image", file}});
        }

        const auto baseline = benchsupport::residentBytes();
        const bool peakKept = resetPeak();
        std::int64_t sampledPeak = baseline;
        std::vector<double> steps;
        std::vector<double> cpuSteps;
        scene.open();
        scene.onStep = [&](double seconds, double cpu) {
            steps.push_back(seconds);
            cpuSteps.push_back(cpu);
        };
        for (int page = 1; page < pageCount; ++page) {
            scene.pageForward();
            sampledPeak = std::max(sampledPeak, benchsupport::residentBytes());
            scene.drain();
            sampledPeak = std::max(sampledPeak, benchsupport::residentBytes());
        }
        if (scene.gallery->selectedImage != pageCount - 1) {
            state.SkipWithError("paging did not reach the last page");
            return;
        }
        const auto peak = peakKept ? std::max(peakResidentBytes(), sampledPeak) : sampledPeak;
        const double pages = static_cast<double>(peak - baseline) / decodedPage;

        std::sort(steps.begin(), steps.end());
        std::sort(cpuSteps.begin(), cpuSteps.end());
        const double longest = steps.back();
        const double longestCpu = cpuSteps.back();
        state.counters["peak_over_baseline_MB"] = static_cast<double>(peak - baseline) / 1e6;
        state.counters["decoded_page_MB"] = decodedPage / 1e6;
        state.counters["peak_in_pages"] = pages;
        state.counters["longest_step_ms"] = longest * 1e3;
        state.counters["longest_step_cpu_ms"] = longestCpu * 1e3;
        state.counters["p99_step_ms"] = steps[steps.size() * 99 / 100] * 1e3;
        state.counters["steps"] = static_cast<double>(steps.size());
        // On a machine busy with other work the wall clock also counts time in which the main thread
        // was not running at all; its own processor time is what the gallery costs it.
        state.SetLabel(std::string(pages <= 20 ? "memory within 20 pages" : "memory OVER 20 pages") +
                       ", longest step " + (longestCpu < 0.008 ? "under" : "OVER") +
                       " 8 ms of processor time and " + (longest < 0.008 ? "under" : "OVER") +
                       " 8 ms on the wall clock");
    }
}
BENCHMARK(BM_PageThroughTwoHundredPhotos)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
