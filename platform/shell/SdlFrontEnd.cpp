#include "platform/shell/SdlFrontEnd.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/services/Clipboard.h"
#include "platform/shell/FramePacer.h"
#include "platform/shell/FrameRenderer.h"
#include "platform/shell/GeneralClipboard.h"
#include "platform/shell/SdlClipboard.h"
#include "platform/shell/WindowIcon.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

namespace {

// Displays that do not say how often they refresh.
constexpr int defaultRefreshRate = 60;

// The largest scale at most the profile's own at which the window fits the usable display area.
double fittingScale(const ui::ScreenProfile& profile)
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return 1;
    }
    // Room for the window's title bar.
    const double fit = std::min(usable.w / profile.size.width, (usable.h - 48) / profile.size.height);
    const double scale = std::min(profile.scale, fit);
    return std::max(0.25, std::floor(scale * 4) / 4);
}

std::string windowTitle()
{
    const auto name = foundation::Bundle::main().objectForInfoDictionaryKey("CFBundleName");
    return name && name->is_string() ? name->get<std::string>() : "Wallpapers";
}

// Cairo's ARGB32 words are SDL's ARGB8888 on any byte order, and XRGB8888 only leaves the alpha unused.
bool holdsCairoPixels(const SDL_Surface& surface)
{
    const auto format = surface.format->format;
    return (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
           !SDL_MUSTLOCK(&surface);
}

// The editing keys; letters only with Ctrl, since typed letters come as text input.
std::optional<ui::KeyPress> keyPressOf(const SDL_Keysym& key)
{
    const bool control = (key.mod & KMOD_CTRL) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    static constexpr std::pair<SDL_Keycode, ui::Key> keys[] = {
        {SDLK_LEFT, ui::Key::left},
        {SDLK_RIGHT, ui::Key::right},
        {SDLK_UP, ui::Key::up},
        {SDLK_DOWN, ui::Key::down},
        {SDLK_HOME, ui::Key::home},
        {SDLK_END, ui::Key::end},
        {SDLK_BACKSPACE, ui::Key::backspace},
        {SDLK_DELETE, ui::Key::deleteForward},
        {SDLK_RETURN, ui::Key::enter},
        {SDLK_KP_ENTER, ui::Key::enter},
    };
    for (const auto& [code, name] : keys) {
        if (key.sym == code) {
            return ui::KeyPress{name, shift, control};
        }
    }
    static constexpr std::pair<SDL_Keycode, ui::Key> shortcuts[] = {
        {SDLK_a, ui::Key::a}, {SDLK_c, ui::Key::c}, {SDLK_v, ui::Key::v}, {SDLK_x, ui::Key::x}};
    for (const auto& [code, name] : shortcuts) {
        if (control && key.sym == code) {
            return ui::KeyPress{name, shift, control};
        }
    }
    return std::nullopt;
}

foundation::Status sdlFailure(const std::string& what)
{
    return foundation::Status::failure(what + ": " + SDL_GetError());
}

// SDL falls back to drivers that show nothing when there is no display; a window there would wait for
// input that never comes. They serve only those who ask for them by name (tests, benchmarks).
foundation::Status checkDisplay()
{
    const char* chosen = SDL_GetCurrentVideoDriver();
    const std::string_view driver = chosen ? chosen : "";
    if (driver != "offscreen" && driver != "dummy") {
        return foundation::Success{};
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && std::string_view(asked).find(driver) != std::string_view::npos) {
        return foundation::Success{};
    }
    return foundation::Status::failure(
        "no display for the window (SDL found only its \"" + std::string(driver) +
        "\" driver; set DISPLAY or WAYLAND_DISPLAY); --headless runs without one");
}

bool isQuitShortcut(const SDL_Keysym& key)
{
    return key.sym == SDLK_q && (key.mod & KMOD_CTRL) != 0 && (key.mod & (KMOD_ALT | KMOD_SHIFT)) == 0;
}

} // namespace

// Everything open() makes, released in reverse order on every way out.
struct SdlFrontEnd::Session {
    bool sdlStarted = false;
    bool clipboardInstalled = false;
    SDL_Window* window = nullptr;
    std::shared_ptr<dispatch::MainQueue> queue;
    ui::MainWindow main;
    std::unique_ptr<ui::Compositor> compositor;
    std::unique_ptr<FramePacer> pacer;
    // The window's surface, drawn into directly when its pixels are Cairo's; else a frame copied into it.
    SDL_Surface* surface = nullptr;
    std::shared_ptr<graphics::Bitmap> frame;
    bool frameIsSurface = false;
    // Where the screen sits in the window now; a resize moves it, and the next frame is drawn whole.
    Letterbox box;
    bool resized = false;
    bool running = true;
    bool pointerDown = false;
    bool lostFocus = false;
    bool firstFrameDrawn = false;
    int framesDrawn = 0;
    int status = 0;
    graphics::Region lastUpload;
    // The next frame sends the whole window, bars included.
    bool uploadWhole = false;

    ~Session()
    {
        if (queue) {
            queue->setWakeHandler(nullptr);
        }
        if (clipboardInstalled) {
            services::Clipboard::general().setWindowClipboard(nullptr);
        }
        // The frame may stand on the window's own pixels.
        frame.reset();
        if (window) {
            SDL_StopTextInput();
            SDL_DestroyWindow(window);
        }
        if (sdlStarted) {
            SDL_Quit();
        }
    }
};

SdlFrontEnd::SdlFrontEnd(ui::Application& application, ShellOptions options)
    : application_(application), options_(std::move(options))
{
}

SdlFrontEnd::~SdlFrontEnd() = default;

int SdlFrontEnd::run()
{
    if (auto opened = open(); !opened) {
        std::cerr << "wallpapers: " << opened.error().message << '\n';
        return 1;
    }
    while (turn()) {
        waitForWork();
    }
    const int status = session_->status;
    session_.reset();
    return status;
}

foundation::Status SdlFrontEnd::open()
{
    session_ = std::make_unique<Session>();
    Session& s = *session_;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return foundation::Status::failure(std::string("no display for the window (") + SDL_GetError() +
                                           "); --headless runs without one");
    }
    s.sdlStarted = true;
    if (auto display = checkDisplay(); !display) {
        return display;
    }

    auto main = ui::loadMainWindow(application_, options_.profile);
    if (!main) {
        return foundation::Status::failure(main.error().message);
    }
    s.main = std::move(*main);
    const auto points = s.main.window->bounds().size;
    s.box = Letterbox::atScale(points, options_.windowScale.value_or(fittingScale(options_.profile)));
    s.window =
        SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         s.box.content.width, s.box.content.height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        return sdlFailure("cannot open a window");
    }
    WindowIcon::apply(s.window);
    // As small as the smallest scale the command line takes.
    const auto smallest = Letterbox::atScale(points, 0.25).content;
    SDL_SetWindowMinimumSize(s.window, smallest.width, smallest.height);
    services::Clipboard::general().setWindowClipboard(std::make_shared<SdlClipboard>());
    s.clipboardInstalled = true;
    // The window's own surface: frames go straight into it, rectangle by rectangle, and the window system
    // gets only those rectangles. The pacer keeps to the refresh rate without blocking in a present.
    // On X11, SDL would otherwise put the surface behind a GL texture and upload the whole window for every
    // rectangle (a blinking caret cost a tenth of a core under software GL); the environment may still
    // ask for it. Other drivers have no plain surface, so they keep SDL's choice.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "x11") {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    if (!SDL_GetWindowSurface(s.window)) {
        return sdlFailure("cannot draw into the window");
    }
    SDL_DisplayMode mode{};
    const int rate = SDL_GetWindowDisplayMode(s.window, &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : defaultRefreshRate;

    s.queue = dispatch::MainQueue::currentShared();
    s.queue->bindToCurrentThread();
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent != static_cast<Uint32>(-1)) {
        s.queue->setWakeHandler([wakeEvent] {
            SDL_Event event{};
            event.type = wakeEvent;
            SDL_PushEvent(&event);
        });
    }
    s.compositor = std::make_unique<ui::Compositor>(s.box.scale);
    s.pacer = std::make_unique<FramePacer>(1.0 / rate);

    s.main.window->setClipboard(generalClipboard());
    ui::launchAndActivate(application_, s.main);
    SDL_StartTextInput();
    return foundation::Success{};
}

bool SdlFrontEnd::turn()
{
    Session& s = *session_;
    handleEvents();
    if (!s.running) {
        return false;
    }
    s.queue->pump();
    const auto next = s.queue->secondsUntilNextTask();
    const bool workDue = next && *next <= 0;
    const bool changed = s.resized || s.compositor->needsFrame(*s.main.window);
    if (s.pacer->shouldDraw(s.queue->now(), changed, workDue)) {
        present();
    }
    return s.running;
}

void SdlFrontEnd::waitForWork()
{
    Session& s = *session_;
    double wait = 1;
    if (auto next = s.queue->secondsUntilNextTask()) {
        wait = std::min(wait, *next);
    }
    if (s.resized || s.compositor->needsFrame(*s.main.window)) {
        wait = std::min(wait, s.pacer->secondsUntilFrame(s.queue->now()));
    }
    // The event stays queued for the next turn.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait * 1000)));
}

void SdlFrontEnd::handleEvents()
{
    Session& s = *session_;
    ui::Window& window = *s.main.window;
    auto toPoints = [&s](int x, int y) { return s.box.toPoints(x, y); };
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        switch (event.type) {
        case SDL_QUIT:
            s.running = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                s.lostFocus = true;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && s.lostFocus) {
                s.lostFocus = false;
                application_.becomeActive();
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                windowResized(event.window.data1, event.window.data2);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // What the window system lost of the window comes back from its surface.
                SDL_UpdateWindowSurface(s.window);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !s.pointerDown &&
                s.box.contains(event.button.x, event.button.y)) {
                s.pointerDown = true;
                SDL_CaptureMouse(SDL_TRUE);
                window.sendTouch(ui::TouchPhase::began, toPoints(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (s.pointerDown) {
                window.sendTouch(ui::TouchPhase::moved, toPoints(event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && s.pointerDown) {
                s.pointerDown = false;
                SDL_CaptureMouse(SDL_FALSE);
                window.sendTouch(ui::TouchPhase::ended, toPoints(event.button.x, event.button.y));
            }
            break;
        case SDL_TEXTINPUT:
            window.typeText(event.text.text);
            break;
        case SDL_TEXTEDITING:
            window.setMarkedText(event.edit.text);
            break;
        case SDL_KEYDOWN:
            if (isQuitShortcut(event.key.keysym)) {
                s.running = false;
            } else if (auto press = keyPressOf(event.key.keysym)) {
                window.pressKey(*press);
            }
            break;
        default:
            break;
        }
    }
}

void SdlFrontEnd::windowResized(int width, int height)
{
    Session& s = *session_;
    // The window that was made for the screen keeps its exact scale.
    if (s.box.content == graphics::PixelRect{0, 0, width, height}) {
        return;
    }
    s.box = Letterbox::fit(s.main.window->bounds().size, width, height);
    s.resized = true;
}

foundation::Status SdlFrontEnd::prepareFrame()
{
    Session& s = *session_;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) {
        return sdlFailure("the window has no surface to draw into");
    }
    if (surface == s.surface && s.frame && !s.resized) {
        return foundation::Success{};
    }
    // A new surface holds nothing yet: the bars are painted black once (the gallery's own background),
    // the screen whole by the compositor.
    if (s.box.content != graphics::PixelRect{0, 0, surface->w, surface->h}) {
        s.box = Letterbox::fit(s.main.window->bounds().size, surface->w, surface->h);
    }
    s.resized = false;
    s.surface = surface;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    s.compositor->setScale(s.box.scale);
    s.compositor->invalidate();
    s.frameIsSurface = holdsCairoPixels(*surface);
    const auto& content = s.box.content;
    auto frame =
        s.frameIsSurface
            ? graphics::Bitmap::wrap(static_cast<std::uint8_t*>(surface->pixels) +
                                         std::ptrdiff_t(content.y) * surface->pitch + content.x * 4,
                                     content.width, content.height, surface->pitch)
            : graphics::Bitmap::create(content.width, content.height, graphics::Bitmap::Fill::uninitialized);
    if (!frame) {
        return foundation::Status::failure("cannot make the window's frame: " + frame.error().message);
    }
    s.frame = *frame;
    s.uploadWhole = true;
    return foundation::Success{};
}

void SdlFrontEnd::present()
{
    Session& s = *session_;
    ui::Window& window = *s.main.window;
    s.pacer->frameDrawn(s.queue->now());
    if (auto prepared = prepareFrame(); !prepared) {
        std::cerr << "wallpapers: " << prepared.error().message << '\n';
        s.status = 1;
        s.running = false;
        return;
    }
    const auto damage = s.compositor->compose(window, s.frame);
    const auto& content = s.box.content;
    if (!s.frameIsSurface && !damage.isEmpty()) {
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(s.frame->data(), s.frame->width(), s.frame->height(), 32,
                                               s.frame->stride(), SDL_PIXELFORMAT_ARGB8888);
        if (source) {
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            for (const auto& rect : damage.rects()) {
                SDL_Rect from{rect.x, rect.y, rect.width, rect.height};
                SDL_Rect to{rect.x + content.x, rect.y + content.y, rect.width, rect.height};
                SDL_BlitSurface(source, &from, s.surface, &to);
            }
            SDL_FreeSurface(source);
        }
    }
    graphics::Region upload;
    if (s.uploadWhole) {
        upload = graphics::Region(graphics::PixelRect{0, 0, s.surface->w, s.surface->h});
        s.uploadWhole = false;
    } else {
        for (const auto& rect : damage.rects()) {
            upload.add(graphics::PixelRect{rect.x + content.x, rect.y + content.y, rect.width, rect.height});
        }
    }
    if (!upload.isEmpty()) {
        std::vector<SDL_Rect> rects;
        for (const auto& rect : upload.rects()) {
            rects.push_back({rect.x, rect.y, rect.width, rect.height});
        }
        SDL_UpdateWindowSurfaceRects(s.window, rects.data(), int(rects.size()));
        ++s.framesDrawn;
        s.lastUpload = upload;
    }
    if (s.firstFrameDrawn) {
        return;
    }
    s.firstFrameDrawn = true;
    if (options_.screenshot) {
        FrameRenderer renderer(s.box.scale);
        if (auto written = renderer.writePNG(window, *options_.screenshot); !written) {
            std::cerr << "wallpapers: " << written.error().message << '\n';
            s.status = 1;
            s.running = false;
            return;
        }
        foundation::Console::print("screenshot: " + options_.screenshot->string());
    }
    if (options_.quitAfterFirstFrame) {
        s.running = false;
    }
}

ui::Window& SdlFrontEnd::window()
{
    return *session_->main.window;
}

double SdlFrontEnd::scale() const
{
    return session_->box.scale;
}

double SdlFrontEnd::refreshSeconds() const
{
    return session_->pacer->refreshSeconds();
}

int SdlFrontEnd::framesDrawn() const
{
    return session_->framesDrawn;
}

const graphics::Region& SdlFrontEnd::lastUpload() const
{
    return session_->lastUpload;
}

std::uint32_t SdlFrontEnd::windowID() const
{
    return SDL_GetWindowID(session_->window);
}

} // namespace shell
