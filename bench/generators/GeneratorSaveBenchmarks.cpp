#include "app/AppClasses.h"
#include "bench/graphics/MemoryFloor.h"
#include "generators/GradientLabel.h"
#include "generators/LogoGeneratorViewController.h"
#include "generators/WallpaperGeneratorViewController.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/MainScreen.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>

namespace {

std::filesystem::path resourcesDirectory()
{
    if (const char* dir = std::getenv("WP_RESOURCES_DIR"); dir && *dir) {
        return dir;
    }
    // build/<folder>/bench/bench_generators beside build/<folder>/resources
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources";
}

// One generator screen from the real Main.json in a 390 x 844 window at scale 3, on a virtual clock,
// with user defaults in a temporary folder.
class GeneratorScene {
public:
    explicit GeneratorScene(const std::string& scene)
    {
        static std::once_flag registered;
        std::call_once(registered, registerApplicationClasses);
        graphics::setMainScreenScale(3);
        folder_ = std::filesystem::temp_directory_path() /
                  ("generator-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
        queue_ = std::make_shared<dispatch::MainQueue>(std::make_shared<dispatch::VirtualClock>());
        queue_->bindToCurrentThread();
        previousQueue_ = dispatch::MainQueue::setCurrent(queue_);
        previousDefaults_ = foundation::UserDefaults::setStandard(
            std::make_shared<foundation::UserDefaults>(folder_ / "defaults.json"));
        loader_ =
            std::make_shared<ui::InterfaceLoader>(ui::ClassRegistry::sharedPointer(), resourcesDirectory());
        previousLoader_ = ui::InterfaceLoader::setCurrent(loader_);

        auto storyboard = loader_->storyboard("Main");
        if (!storyboard) {
            throw std::runtime_error(storyboard.error().message);
        }
        auto made = (*storyboard)->instantiateViewController(scene);
        if (!made) {
            throw std::runtime_error(made.error().message);
        }
        screen = std::dynamic_pointer_cast<CanvasSavingViewController>(*made);
        window_ = ui::Window::create({0, 0, 390, 844});
        window_->setRootViewController(ui::NavigationController::create(*made));
        window_->layoutIfNeeded();
    }

    ~GeneratorScene()
    {
        ui::Animator::cancelAll();
        window_->setRootViewController(nullptr);
        screen.reset();
        ui::InterfaceLoader::setCurrent(previousLoader_);
        foundation::UserDefaults::setStandard(previousDefaults_);
        dispatch::MainQueue::setCurrent(previousQueue_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Renders the canvas as the save does and encodes it as PNG, as the photo album does for images with
    // transparency.
    void save() const
    {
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
    foundation::Console::Capture console_;
    std::filesystem::path folder_;
    std::shared_ptr<dispatch::MainQueue> queue_;
    std::shared_ptr<dispatch::MainQueue> previousQueue_;
    std::shared_ptr<foundation::UserDefaults> previousDefaults_;
    std::shared_ptr<ui::InterfaceLoader> loader_;
    std::shared_ptr<ui::InterfaceLoader> previousLoader_;
    std::shared_ptr<ui::Window> window_;
};

constexpr std::size_t canvasBytes = std::size_t(390 * 3) * (844 * 3) * 4;

// The text generator's canvas with a generated two-line text. Target: 40 ms on one core.
void BM_TextGeneratorSave(benchmark::State& state)
{
    GeneratorScene scene("textGenerator");
    auto& text = dynamic_cast<WallpaperGeneratorViewController&>(*scene.screen);
    text.specialLabel->setText("Make it a good day, every day");
    benchsupport::runAgainstMemcpy(state, canvasBytes, [&] { scene.save(); });
}
BENCHMARK(BM_TextGeneratorSave)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The logo generator's canvas with the tinted sample clover. Target: 40 ms on one core.
void BM_LogoGeneratorSave(benchmark::State& state)
{
    GeneratorScene scene("logoGenerator");
    auto& logo = dynamic_cast<LogoGeneratorViewController&>(*scene.screen);
    logo.applyButtonTapped(nullptr);
    if (!logo.imageView->image()) {
        state.SkipWithError("the sample clover is missing");
        return;
    }
    benchsupport::runAgainstMemcpy(state, canvasBytes, [&] { scene.save(); });
}
BENCHMARK(BM_LogoGeneratorSave)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
