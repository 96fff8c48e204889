#include "platform/shell/SdlFrontEnd.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/shell/FramePacer.h"
#include "platform/shell/FrameRenderer.h"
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

foundation::Status sdlFailure(const std::string& what)
{
    return foundation::Status::failure(what + ": " + SDL_GetError());
}

} // namespace

// Everything open() makes, released in reverse order on every way out.
struct SdlFrontEnd::Session {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    std::shared_ptr<dispatch::MainQueue> queue;
    ui::MainWindow main;
    std::unique_ptr<ui::Compositor> compositor;
    std::unique_ptr<FramePacer> pacer;
    // The window's surface, drawn into directly when its pixels are Cairo's; else a frame copied into it.
    SDL_Surface* surface = nullptr;
    std::shared_ptr<graphics::Bitmap> frame;
    bool frameIsSurface = false;
    double scale = 1;
    bool running = true;
    bool pointerDown = false;
    bool lostFocus = false;
    bool firstFrameDrawn = false;
    int framesDrawn = 0;
    int status = 0;
    graphics::Region lastUpload;

    ~Session()
    {
        if (queue) {
            queue->setWakeHandler(nullptr);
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

    auto main = ui::loadMainWindow(application_, options_.profile);
    if (!main) {
        return foundation::Status::failure(main.error().message);
    }
    s.main = std::move(*main);
    const auto points = s.main.window->bounds().size;
    s.scale = options_.windowScale.value_or(fittingScale(options_.profile));
    const int width = static_cast<int>(std::lround(points.width * s.scale));
    const int height = static_cast<int>(std::lround(points.height * s.scale));

    s.window = SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_SHOWN);
    if (!s.window) {
        return sdlFailure("cannot open a window");
    }
    WindowIcon::apply(s.window);
    // The window's own surface: frames go straight into it, rectangle by rectangle, and the window system
    // gets only those rectangles. The pacer keeps to the refresh rate without blocking in a present.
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
    s.compositor = std::make_unique<ui::Compositor>(s.scale);
    s.pacer = std::make_unique<FramePacer>(1.0 / rate);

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
    const bool changed = s.compositor->needsFrame(*s.main.window);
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
    if (s.compositor->needsFrame(*s.main.window)) {
        wait = std::min(wait, s.pacer->secondsUntilFrame(s.queue->now()));
    }
    // The event stays queued for the next turn.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait * 1000)));
}

void SdlFrontEnd::handleEvents()
{
    Session& s = *session_;
    ui::Window& window = *s.main.window;
    auto toPoints = [&s](int x, int y) { return graphics::Point{x / s.scale, y / s.scale}; };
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
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // What the window system lost of the window comes back from its surface.
                SDL_UpdateWindowSurface(s.window);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !s.pointerDown) {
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
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                window.pressReturn();
            } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                window.pressBackspace();
            }
            break;
        default:
            break;
        }
    }
}

foundation::Status SdlFrontEnd::prepareFrame()
{
    Session& s = *session_;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) {
        return sdlFailure("the window has no surface to draw into");
    }
    if (surface == s.surface && s.frame) {
        return foundation::Success{};
    }
    s.surface = surface;
    s.frameIsSurface = holdsCairoPixels(*surface);
    auto frame = s.frameIsSurface ? graphics::Bitmap::wrap(static_cast<std::uint8_t*>(surface->pixels),
                                                           surface->w, surface->h, surface->pitch)
                                  : graphics::Bitmap::create(surface->w, surface->h,
                                                             graphics::Bitmap::Fill::uninitialized);
    if (!frame) {
        return foundation::Status::failure("cannot make the window's frame: " + frame.error().message);
    }
    s.frame = *frame;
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
    if (!damage.isEmpty()) {
        std::vector<SDL_Rect> rects;
        for (const auto& rect : damage.rects()) {
            rects.push_back({rect.x, rect.y, rect.width, rect.height});
        }
        if (!s.frameIsSurface) {
            SDL_Surface* source =
                SDL_CreateRGBSurfaceWithFormatFrom(s.frame->data(), s.frame->width(), s.frame->height(), 32,
                                                   s.frame->stride(), SDL_PIXELFORMAT_ARGB8888);
            if (source) {
                SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
                for (auto rect : rects) {
                    SDL_Rect at = rect;
                    SDL_BlitSurface(source, &rect, s.surface, &at);
                }
                SDL_FreeSurface(source);
            }
        }
        SDL_UpdateWindowSurfaceRects(s.window, rects.data(), int(rects.size()));
        ++s.framesDrawn;
        s.lastUpload = damage;
    }
    if (s.firstFrameDrawn) {
        return;
    }
    s.firstFrameDrawn = true;
    if (options_.screenshot) {
        FrameRenderer renderer(s.scale);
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
    return session_->scale;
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

} // namespace shell
