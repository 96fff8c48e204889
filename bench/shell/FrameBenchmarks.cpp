#include "bench/shell/BenchmarkProcess.h"
#include "bench/shell/LaunchedApplication.h"
#include "bench/shell/SampleGallery.h"
#include "bench/support/AnchorFrame.h"
#include "bench/support/RunLength.h"
#include "gallery/MainViewController.h"
#include "gallery/WallpaperCollectionViewCell.h"
#include "generators/GradientLabel.h"
#include "generators/WallpaperGeneratorViewController.h"
#include "platform/shell/FrameRenderer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double frameSeconds = 1.0 / 60;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times one piece of work per iteration and reports, beside the time, the mean as a multiple of the
// anchor frame, timed just before.
class AnchoredTiming {
public:
    explicit AnchoredTiming(benchmark::State& state)
        : state_(state), anchor_(benchsupport::AnchorFrame::medianSeconds())
    {
    }
    ~AnchoredTiming()
    {
        if (iterations_ > 0) {
            state_.counters["vs_anchor"] = total_ / iterations_ / anchor_;
        }
    }
    template <typename Work> void time(Work&& work)
    {
        const auto start = Clock::now();
        work();
        const double seconds = since(start);
        state_.SetIterationTime(seconds);
        total_ += seconds;
        ++iterations_;
    }

private:
    benchmark::State& state_;
    double anchor_;
    double total_ = 0;
    int iterations_ = 0;
};

// Launch to the first rendered frame, as the headless front end does it. Font configuration is paid
// once per process, in the first iteration.
void launchToFirstFrame(benchmark::State& state)
{
    shellbench::prepareProcess();
    for (auto _ : state) {
        std::optional<shellbench::LaunchedApplication> launched(std::in_place);
        if (!launched->error().empty()) {
            state.SkipWithError(launched->error().c_str());
            return;
        }
        shell::FrameRenderer renderer(3);
        auto frame = renderer.render(launched->window());
        benchmark::DoNotOptimize(frame);

        state.PauseTiming();
        launched.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(launchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(20));

// What every other frame is measured against (see AnchorFrame).
void anchorFrame(benchmark::State& state)
{
    benchsupport::AnchorFrame anchor;
    AnchoredTiming timing(state);
    for (auto _ : state) {
        timing.time([&] { anchor.paint(); });
    }
}
BENCHMARK(anchorFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

// The floor a frame cannot beat: copying the frame buffer once.
void frameBufferMemcpy(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(1170) * 2532 * 4;
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    AnchoredTiming timing(state);
    for (auto _ : state) {
        timing.time([&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        });
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(frameBufferMemcpy)->Unit(benchmark::kMillisecond)->UseManualTime();

// The launched application with its gallery loaded from the sample backend, the first page showing.
struct OpenGallery {
    shellbench::SampleGallery backend{6};
    shellbench::LaunchedApplication launched;
    std::shared_ptr<WallpaperCollectionViewCell> page;

    // False, with the benchmark skipped, when the first page does not show its picture.
    bool open(benchmark::State& state)
    {
        if (!launched.error().empty()) {
            state.SkipWithError(launched.error().c_str());
            return false;
        }
        auto& window = launched.window();
        const bool loaded = launched.runUntil(
            [&] {
                page = shellbench::findView<WallpaperCollectionViewCell>(window.shared_from_this());
                return page && page->wallpaperImage.get() && page->wallpaperImage->image() &&
                       !page->wallpaperImage->image()->isEmpty();
            },
            10);
        if (!loaded) {
            state.SkipWithError("the gallery did not show its first picture");
        }
        return loaded;
    }
};

// The real gallery screen in the real window tree while its first page fades in: the page and its
// picture fading from clear over the black gallery, the buttons on top, 390 x 844 points at scale 3.
// Each frame is one frame later in the fade; the fade starts again, as the gallery starts it, once it
// is over.
void galleryPageDuringFadeIn(benchmark::State& state)
{
    shellbench::prepareProcess();
    OpenGallery gallery;
    if (!gallery.open(state)) {
        return;
    }
    auto& launched = gallery.launched;
    auto page = gallery.page;
    auto picture = page->wallpaperImage.get();
    auto fadeIn = [&] {
        page->setAlpha(0);
        ui::View::animate(MainViewController::pageFadeInDuration, 0.0, MainViewController::pageFadeInOptions,
                          [page] { page->setAlpha(1); });
        picture->setAlpha(0);
        ui::View::animate(WallpaperCollectionViewCell::fadeInDuration, 0.0,
                          WallpaperCollectionViewCell::fadeInOptions, [picture] { picture->setAlpha(1); });
    };
    shell::FrameRenderer renderer(3);
    fadeIn();
    (void)renderer.render(launched.window());
    AnchoredTiming timing(state);
    for (auto _ : state) {
        launched.queue().runFor(frameSeconds);
        if (!ui::Animator::isAnimating(*page)) {
            fadeIn();
            launched.queue().runFor(frameSeconds);
        }
        timing.time([&] { benchmark::DoNotOptimize(renderer.render(launched.window())); });
    }
}
BENCHMARK(galleryPageDuringFadeIn)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same gallery at rest, nothing moving: one frame, which has nothing to draw.
void galleryAtRest(benchmark::State& state)
{
    shellbench::prepareProcess();
    OpenGallery gallery;
    if (!gallery.open(state)) {
        return;
    }
    auto& launched = gallery.launched;
    launched.runUntil([] { return ui::Animator::runningAnimations().empty(); }, 10);
    shell::FrameRenderer renderer(3);
    (void)renderer.render(launched.window());
    AnchoredTiming timing(state);
    for (auto _ : state) {
        launched.queue().runFor(frameSeconds);
        timing.time([&] { benchmark::DoNotOptimize(renderer.render(launched.window())); });
    }
}
// A frame with nothing to draw takes next to no time: a fixed number of them suffices.
BENCHMARK(galleryAtRest)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::iterations(2000));

// The text generator halfway through its cross-dissolve to the typed text, reached as a user would:
// the application launched, the generator button tapped, text typed and "generate" asked for. Frames
// follow one another from the middle of the 3 s dissolve for a second; then "generate" is asked for
// again.
void textGeneratorHalfwayThroughCrossDissolve(benchmark::State& state)
{
    shellbench::prepareProcess();
    shellbench::LaunchedApplication launched;
    if (!launched.error().empty()) {
        state.SkipWithError(launched.error().c_str());
        return;
    }
    auto& queue = launched.queue();
    auto& window = launched.window();
    queue.runFor(0.5);
    window.layoutIfNeeded();
    std::shared_ptr<WallpaperGeneratorViewController> generator;
    if (launched.tap("generator")) {
        queue.runFor(1.0);
        if (auto navigation =
                std::dynamic_pointer_cast<ui::NavigationController>(launched.main().initialViewController)) {
            generator =
                std::dynamic_pointer_cast<WallpaperGeneratorViewController>(navigation->topViewController());
        }
    }
    if (!generator || !generator->generatorTextView.get() || !generator->specialLabel.get()) {
        const auto top = window.topViewController();
        const std::string message = "the generator button did not open the text generator (on screen: " +
                                    (top ? top->className() : std::string("nothing")) + ")";
        state.SkipWithError(message.c_str());
        return;
    }
    generator->generatorTextView->setText("Hello");
    auto label = generator->specialLabel.get();
    auto reachMiddle = [&] {
        generator->generateTapped(nullptr);
        queue.runFor(WallpaperGeneratorViewController::revealDelay +
                     WallpaperGeneratorViewController::revealDuration / 2);
    };
    reachMiddle();
    if (!ui::Animator::transitionState(*label)) {
        state.SkipWithError("the text is not cross-dissolving");
        return;
    }
    shell::FrameRenderer renderer(3);
    (void)renderer.render(window);
    AnchoredTiming timing(state);
    int framesInDissolve = 0;
    for (auto _ : state) {
        if (++framesInDissolve > 60) {
            reachMiddle();
            (void)renderer.render(window);
            framesInDissolve = 0;
        }
        queue.runFor(frameSeconds);
        timing.time([&] { benchmark::DoNotOptimize(renderer.render(window)); });
    }
}
BENCHMARK(textGeneratorHalfwayThroughCrossDissolve)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
