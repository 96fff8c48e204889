#include "bench/gallery/GalleryScene.h"
#include "bench/support/AnchorFrame.h"
#include "bench/support/PeakMemory.h"
#include "bench/support/PhotoLikePicture.h"
#include "bench/support/RunLength.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int screenWidth = 1170;
constexpr int screenHeight = 2532;
constexpr int pageCount = 200;
// A main-thread step leaves the frame most of a display refresh: at most this many anchor frames.
constexpr double stepBudgetInAnchors = 2.5;

// Paging through 200 JPEG pages of one size (argument: 0 for the screen's own 1170 x 2532, 1 for
// 8192 x 8192), each download decoded and faded in, the release windows firing on the way. Reports the
// peak memory above what the process held before the gallery opened, in screen-sized images (bound: 20
// for both sizes, so that pages of any size cost what screen-sized ones do), and the longest
// main-thread step once the gallery is on screen: a touch, or one turn of the main queue with the
// downloads arriving, also as a multiple of the anchor frame timed in the same run (target: at most
// 2.5 of them, 8 ms where the anchor takes 3.2). Repeat it in fresh processes: a second run in the same one
// starts with the pixel buffers the first let go already in its baseline (graphics::Bitmap keeps a few
// for reuse), so it reads a few screens low.
void BM_PageThroughTwoHundredPhotos(benchmark::State& state)
{
    const bool large = state.range(0) == 1;
    const auto jpeg = large ? benchsupport::photoLikeJpeg(8192, 8192)
                            : benchsupport::photoLikeJpeg(screenWidth, screenHeight);
    const double screenImage = static_cast<double>(screenWidth) * screenHeight * 4;
    for (auto _ : state) {
        benchsupport::GalleryScene scene;
        // One stored file for every page: each page still downloads (and keeps) its own copy.
        auto file = scene.backend().addFile("page.jpg", jpeg);
        for (int i = 0; i < pageCount; ++i) {
            scene.backend().addObject("Data", {{"order", i}, {"image", file}});
        }

        const auto baseline = benchsupport::residentBytes();
        const bool peakKept = benchsupport::resetPeak();
        std::int64_t sampledPeak = baseline;
        std::int64_t keptFilesPeak = 0;
        const auto sample = [&] {
            sampledPeak = std::max(sampledPeak, benchsupport::residentBytes());
            keptFilesPeak = std::max(keptFilesPeak, benchsupport::unnamedFileBytes());
        };
        std::vector<double> steps;
        std::vector<double> cpuSteps;
        scene.open();
        scene.onStep = [&](double seconds, double cpu) {
            steps.push_back(seconds);
            cpuSteps.push_back(cpu);
        };
        for (int page = 1; page < pageCount; ++page) {
            scene.pageForward();
            sample();
            scene.drain();
            sample();
        }
        if (scene.gallery->selectedImage != pageCount - 1) {
            state.SkipWithError("paging did not reach the last page");
            return;
        }
        const auto peak = peakKept ? std::max(benchsupport::peakResidentBytes(), sampledPeak) : sampledPeak;
        const double pages = static_cast<double>(peak - baseline) / screenImage;

        std::sort(steps.begin(), steps.end());
        std::sort(cpuSteps.begin(), cpuSteps.end());
        const double longest = steps.back();
        const double longestCpu = cpuSteps.back();
        const double anchor = benchsupport::AnchorFrame::medianSeconds();
        state.counters["peak_over_baseline_MB"] = static_cast<double>(peak - baseline) / 1e6;
        state.counters["screen_image_MB"] = screenImage / 1e6;
        state.counters["file_MB"] = static_cast<double>(jpeg.size()) / 1e6;
        // Not resident: the published files the held pages keep for saving, on storage.
        state.counters["kept_files_peak_MB"] = static_cast<double>(keptFilesPeak) / 1e6;
        state.counters["peak_in_pages"] = pages;
        state.counters["longest_step_ms"] = longest * 1e3;
        state.counters["longest_step_cpu_ms"] = longestCpu * 1e3;
        state.counters["p99_step_ms"] = steps[steps.size() * 99 / 100] * 1e3;
        state.counters["longest_step_vs_anchor"] = longest / anchor;
        state.counters["longest_step_cpu_vs_anchor"] = longestCpu / anchor;
        state.counters["steps"] = static_cast<double>(steps.size());
        // On a machine busy with other work the wall clock also counts time in which the main thread
        // was not running at all; its own processor time is what the gallery costs it.
        const double budget = stepBudgetInAnchors * anchor;
        state.SetLabel(std::string(pages <= 20 ? "memory within 20 pages" : "memory OVER 20 pages") +
                       ", longest step " + (longestCpu <= budget ? "within" : "OVER") +
                       " 2.5 anchor frames of processor time and " + (longest <= budget ? "within" : "OVER") +
                       " them on the wall clock");
    }
}
// Photos of an ordinary size, then 8192 pixels a side; a smoke run leaves out the large ones.
void photoSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(0);
    if (!benchsupport::smokeRun()) {
        benchmark->Arg(1);
    }
}

BENCHMARK(BM_PageThroughTwoHundredPhotos)
    ->ArgName("side_8192")
    ->Apply(photoSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
