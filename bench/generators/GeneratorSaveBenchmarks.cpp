/*
 * Times saving each generator screen's canvas. GeneratorScene loads one named scene from the real
 * storyboard into a window at screen scale 3 with user defaults in a temporary folder, and save
 * renders that canvas and encodes it as PNG. Each benchmark first sets the screen's content, then
 * runAgainstMemcpy times save against copying canvasBytes, one full-screen canvas of bytes.
 */
#include "bench/support/MemoryFloor.h"
#include "bench/support/RunLength.h"
#include "bench/support/VirtualTimeSandbox.h"
#include "generators/GradientLabel.h"
#include "generators/LogoGeneratorViewController.h"
#include "generators/WallpaperGeneratorViewController.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/MainScreen.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

// One generator screen from the real Main.json in a 390 x 844 window at scale 3, in a virtual-time
// sandbox, with user defaults in a temporary folder.
class GeneratorScene {
public:
    explicit GeneratorScene(const std::string& scene)
    {
        // At scale 3 the 390 x 844 window renders at 1170 x 2532 pixels, the size canvasBytes
        // assumes.
        graphics::setMainScreenScale(3);
        folder_ = std::filesystem::temp_directory_path() /
                  ("generator-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
        // The replaced defaults are kept for the destructor to restore.
        previousDefaults_ = foundation::UserDefaults::setStandard(
            std::make_shared<foundation::UserDefaults>(folder_ / "defaults.json"));

        auto storyboard = sandbox_.loader().storyboard("Main");
        if (!storyboard) {
            throw std::runtime_error(storyboard.error().message);
        }
        // An unknown scene identifier throws with the storyboard's message.
        auto made = (*storyboard)->instantiateViewController(scene);
        if (!made) {
            throw std::runtime_error(made.error().message);
        }
        screen = std::dynamic_pointer_cast<CanvasSavingViewController>(*made);
        window_ = ui::Window::create({0, 0, 390, 844});
        // The screen goes inside a navigation controller and is laid out once, so the canvas has
        // its frame before the first save.
        window_->setRootViewController(ui::NavigationController::create(*made));
        window_->layoutIfNeeded();
    }

    ~GeneratorScene()
    {
        // Animations are cancelled before the window lets go of its root controller.
        ui::Animator::cancelAll();
        window_->setRootViewController(nullptr);
        screen.reset();
        // The defaults are restored before their folder is deleted.
        foundation::UserDefaults::setStandard(previousDefaults_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Renders the canvas as the save does and encodes it as PNG, as the photo album does for images with
    // transparency.
    void save() const
    {
        // A render that yields no image throws, as does a failed encode, so either one ends the
        // run with an exception.
        auto image = CanvasSavingViewController::renderCanvas(screen->canvasView());
        if (!image) {
            throw std::runtime_error("the canvas rendered nothing");
        }
        auto png = graphics::encodePNG(*image);
        if (!png) {
            throw std::runtime_error(png.error().message);
        }
        benchmark::DoNotOptimize(png->data());
    }

    std::shared_ptr<CanvasSavingViewController> screen;

private:
    // Declared first, the sandbox is built before the constructor body loads the storyboard, and
    // it is destroyed after every other member.
    benchsupport::VirtualTimeSandbox sandbox_;
    foundation::Console::Capture console_;
    std::filesystem::path folder_;
    std::shared_ptr<foundation::UserDefaults> previousDefaults_;
    std::shared_ptr<ui::Window> window_;
};

// Four bytes per pixel at 1170 x 2532: 2,962,440 pixels, or 11,849,760 bytes, about 11.8 MB.
constexpr std::size_t canvasBytes = std::size_t(390 * 3) * (844 * 3) * 4;

// The text generator's canvas with a generated two-line text. Target: 40 ms on one core.
void BM_TextGeneratorSave(benchmark::State& state)
{
    GeneratorScene scene("textGenerator");
    auto& text = dynamic_cast<WallpaperGeneratorViewController&>(*scene.screen);
    // A fixed text makes every run draw the same label.
    text.specialLabel->setText("Make it a good day, every day");
    benchsupport::runAgainstMemcpy(state, canvasBytes, [&] { scene.save(); });
}
BENCHMARK(BM_TextGeneratorSave)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

// The logo generator's canvas with the tinted sample clover. Target: 40 ms on one core.
void BM_LogoGeneratorSave(benchmark::State& state)
{
    GeneratorScene scene("logoGenerator");
    auto& logo = dynamic_cast<LogoGeneratorViewController&>(*scene.screen);
    // Applying with no sender puts the sample clover in the image view; if it stays empty, the run
    // is skipped.
    logo.applyButtonTapped(nullptr);
    if (!logo.imageView->image()) {
        state.SkipWithError("the sample clover is missing");
        return;
    }
    benchsupport::runAgainstMemcpy(state, canvasBytes, [&] { scene.save(); });
}
BENCHMARK(BM_LogoGeneratorSave)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

} // namespace
