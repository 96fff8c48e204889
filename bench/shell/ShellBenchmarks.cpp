#include "app/AppClasses.h"
#include "app/AppDelegate.h"
#include "generators/GradientLabel.h"
#include "generators/WallpaperGeneratorViewController.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/shell/FrameRenderer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/DelegateRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// Runs keep their defaults, installation ids and photos out of the user's folders.
void useScratchFolders()
{
    static const bool done = [] {
        char pattern[] = "/tmp/wallpapers-bench-XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        const std::string base(folder);
        setenv("WALLPAPERS_CONFIG_DIR", (base + "/config").c_str(), 1);
        setenv("WALLPAPERS_DATA_DIR", (base + "/data").c_str(), 1);
        setenv("WALLPAPERS_PHOTO_DIR", (base + "/photos").c_str(), 1);
        // Nothing listens there: the first frame must not wait for the backend anyway.
        setenv("WALLPAPERS_BACKEND_URL", "http://127.0.0.1:9/1/", 1);
        if (!std::getenv("WP_RESOURCES_DIR")) {
            // build/<folder>/bench/bench_shell beside build/<folder>/resources
            const auto resources =
                std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources";
            setenv("WP_RESOURCES_DIR", resources.c_str(), 1);
        }
        registerApplicationClasses();
        return true;
    }();
    (void)done;
}

// The application launched as the headless front end launches it: a virtual clock, the main interface
// read afresh (a new loader, no cached descriptions or images), the window made, launch and
// activation. Everything it made current is put back when it goes.
class LaunchedApplication {
public:
    LaunchedApplication()
        : queue_(std::make_shared<dispatch::MainQueue>(std::make_shared<dispatch::VirtualClock>())),
          previousQueue_(dispatch::MainQueue::setCurrent(queue_)),
          previousLoader_(ui::InterfaceLoader::setCurrent(std::make_shared<ui::InterfaceLoader>(
              ui::ClassRegistry::sharedPointer(), ui::InterfaceLoader::current()->resourcesDirectory()))),
          application_(std::make_shared<ui::Application>()),
          previousApplication_(ui::Application::setShared(application_))
    {
        application_->setDelegate(ui::DelegateRegistry::shared().create(AppDelegate::className).value());
        auto main = ui::loadMainWindow(*application_, ui::ScreenProfile::phone());
        if (!main) {
            error_ = main.error().message;
            return;
        }
        main_ = std::move(*main);
        ui::launchAndActivate(*application_, main_);
    }
    ~LaunchedApplication()
    {
        ui::Animator::cancelAll();
        main_.window.reset();
        ui::Application::setShared(previousApplication_);
        ui::InterfaceLoader::setCurrent(previousLoader_);
        dispatch::MainQueue::setCurrent(previousQueue_);
    }
    LaunchedApplication(const LaunchedApplication&) = delete;
    LaunchedApplication& operator=(const LaunchedApplication&) = delete;

    // Empty when the main interface loaded.
    const std::string& error() const { return error_; }
    dispatch::MainQueue& queue() { return *queue_; }
    const ui::MainWindow& main() const { return main_; }
    ui::Window& window() { return *main_.window; }

private:
    std::shared_ptr<dispatch::MainQueue> queue_;
    std::shared_ptr<dispatch::MainQueue> previousQueue_;
    std::shared_ptr<ui::InterfaceLoader> previousLoader_;
    std::shared_ptr<ui::Application> application_;
    std::shared_ptr<ui::Application> previousApplication_;
    ui::MainWindow main_;
    std::string error_;
};

// Launch to the first rendered frame, as the headless front end does it. Font configuration is paid
// once per process, in the first iteration.
void launchToFirstFrame(benchmark::State& state)
{
    useScratchFolders();
    for (auto _ : state) {
        std::optional<LaunchedApplication> launched(std::in_place);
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
BENCHMARK(launchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

std::shared_ptr<const graphics::Image> wallpaperImage()
{
    constexpr int width = 1170, height = 2532;
    auto bitmap = graphics::Bitmap::create(width, height, graphics::Bitmap::Fill::uninitialized).value();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < width; ++x) {
            const auto r = std::uint32_t(127 + 127 * std::sin(x * 0.01 + y * 0.003));
            const auto g = std::uint32_t(127 + 127 * std::cos(y * 0.007));
            row[x] = 0xff000000u | r << 16 | g << 8 | std::uint32_t((x + y) * 255 / (width + height));
        }
    }
    return graphics::Image::withBitmap(bitmap, 3, true);
}

// The gallery page while its wallpaper fades in: the full-screen wallpaper at half opacity over the
// black page, the three buttons on top, 390 x 844 points at scale 3.
void galleryFrameDuringFadeIn(benchmark::State& state)
{
    useScratchFolders();
    auto window = ui::Window::create(ui::ScreenProfile::phone().bounds());
    window->setBackgroundColor(graphics::Color::blackColor());
    auto wallpaper = ui::ImageView::create(window->bounds());
    wallpaper->setImage(wallpaperImage());
    wallpaper->setContentMode(ui::ContentMode::scaleAspectFill);
    wallpaper->setClipsToBounds(true);
    wallpaper->setAlpha(0.5);
    window->addSubview(wallpaper);
    const char* icons[] = {"sortIconNewestToOldest.png", "generatorIcon.png", "saveIcon.png"};
    for (int i = 0; i < 3; ++i) {
        auto button = ui::Button::create(ui::ButtonType::custom, {{20.0 + i * 130, 760}, {60, 60}});
        if (auto icon = ui::InterfaceLoader::current()->imageNamed(icons[i])) {
            button->setImage(*icon, ui::ControlState::normal);
        }
        window->addSubview(button);
    }
    shell::FrameRenderer renderer(3);
    for (auto _ : state) {
        auto frame = renderer.render(*window);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(galleryFrameDuringFadeIn)->Unit(benchmark::kMillisecond);

// The text generator halfway through its cross-dissolve to the typed text, reached as a user would:
// the application launched, the generator button tapped, text typed and "generate" asked for, with
// virtual time stopped 1.5 s into the 3 s dissolve. 390 x 844 points at scale 3.
void textGeneratorFrameDuringCrossDissolve(benchmark::State& state)
{
    useScratchFolders();
    LaunchedApplication launched;
    if (!launched.error().empty()) {
        state.SkipWithError(launched.error().c_str());
        return;
    }
    auto& queue = launched.queue();
    auto& window = launched.window();
    queue.runFor(0.5);
    window.layoutIfNeeded();

    std::shared_ptr<WallpaperGeneratorViewController> generator;
    if (auto button = window.viewWithIdentifier("generator")) {
        const auto rect = button->convertRectToView(button->bounds(), &window);
        const graphics::Point middle{rect.midX(), rect.midY()};
        window.sendTouch(ui::TouchPhase::began, middle);
        queue.runFor(0.05);
        window.sendTouch(ui::TouchPhase::ended, middle);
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
    generator->generateTapped(nullptr);
    queue.runFor(WallpaperGeneratorViewController::revealDelay +
                 WallpaperGeneratorViewController::revealDuration / 2);
    if (!ui::Animator::transitionState(*generator->specialLabel.get())) {
        state.SkipWithError("the text is not cross-dissolving");
        return;
    }

    shell::FrameRenderer renderer(3);
    for (auto _ : state) {
        auto frame = renderer.render(window);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(textGeneratorFrameDuringCrossDissolve)->Unit(benchmark::kMillisecond);

// The floor a frame cannot beat: copying the frame buffer once.
void frameBufferMemcpy(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(1170) * 2532 * 4;
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(frameBufferMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
