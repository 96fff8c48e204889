#include "bench/shell/BenchmarkProcess.h"
#include "bench/shell/LaunchedApplication.h"
#include "bench/shell/SampleGallery.h"
#include "bench/support/AnchorFrame.h"
#include "platform/shell/SdlFrontEnd.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int pagingSteps = 200;
constexpr int dragSteps = 12;
// Steps from one drag's release to the next drag: long enough for the page to come to rest.
constexpr int restSteps = 38;

void pushMouse(Uint32 type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// Paging through the gallery in the window front end, on SDL's display-less "dummy" driver at scale 3,
// its clock moved one display refresh per step: a finger dragging most of a page to the left over 12
// steps, released, the page coming to rest, and again, 200 steps in all while pages download, decode
// and fade in. Each step is one turn of the window's loop, timed: the input of that moment, what the main
// queue has due (a download arriving, layout, animation steps) and the frame it draws. Background work
// (decoding) runs between steps, as it would on other cores. Reports the longest step, also as a
// multiple of the anchor frame.
void pagingInTheWindow(benchmark::State& state)
{
    shellbench::prepareProcess();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (auto _ : state) {
        shellbench::SampleGallery backend(40);
        shellbench::ApplicationSandbox sandbox;
        shell::ShellOptions options;
        options.windowScale = 3;
        shell::SdlFrontEnd window(sandbox.application(), options);
        if (auto opened = window.open(); !opened) {
            state.SkipWithError(opened.error().message.c_str());
            return;
        }
        const double refresh = window.refreshSeconds();
        auto step = [&]() {
            sandbox.clock().advance(refresh);
            benchsupport::waitForBackgroundWork();
            const auto start = Clock::now();
            const bool open = window.turn();
            benchmark::DoNotOptimize(open);
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        // The first page loads and comes to rest before the paging starts.
        for (int i = 0; i < 240; ++i) {
            (void)step();
        }
        const int width = int(390 * window.scale());
        const int y = int(422 * window.scale());
        const int from = width * 8 / 10;
        const int to = width * 2 / 10;
        double longest = 0;
        const int framesBefore = window.framesDrawn();
        for (int i = 0; i < pagingSteps; ++i) {
            const int phase = i % (dragSteps + 1 + restSteps);
            if (phase == 0) {
                pushMouse(SDL_MOUSEBUTTONDOWN, from, y);
            } else if (phase <= dragSteps) {
                pushMouse(SDL_MOUSEMOTION, from + (to - from) * phase / dragSteps, y);
            } else if (phase == dragSteps + 1) {
                pushMouse(SDL_MOUSEBUTTONUP, to, y);
            }
            longest = std::max(longest, step());
        }
        state.SetIterationTime(longest);
        state.counters["frames"] = window.framesDrawn() - framesBefore;
        state.counters["vs_anchor"] = longest / benchsupport::AnchorFrame::medianSeconds();
    }
}
BENCHMARK(pagingInTheWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
