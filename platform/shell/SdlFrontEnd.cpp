#include "platform/shell/SdlFrontEnd.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/shell/FrameRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace shell {

namespace {

// Releases what SDL_Init and the creators handed out, in reverse order, on every way out of run().
struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~SdlSession()
    {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
};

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

int fail(const std::string& what)
{
    std::cerr << "wallpapers: " << what << ": " << SDL_GetError() << '\n';
    return 1;
}

} // namespace

SdlFrontEnd::SdlFrontEnd(ui::Application& application, ShellOptions options)
    : application_(application), options_(std::move(options))
{
}

int SdlFrontEnd::run()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "wallpapers: no display for the window (" << SDL_GetError()
                  << "); --headless runs without one\n";
        return 1;
    }
    SdlSession sdl;

    auto main = ui::loadMainWindow(application_, options_.profile);
    if (!main) {
        std::cerr << "wallpapers: " << main.error().message << '\n';
        return 1;
    }
    auto& window = *main->window;
    const auto points = window.bounds().size;
    const double scale = fittingScale(options_.profile);
    const int width = static_cast<int>(std::lround(points.width * scale));
    const int height = static_cast<int>(std::lround(points.height * scale));

    sdl.window = SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_SHOWN);
    if (!sdl.window) {
        return fail("cannot open a window");
    }
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) {
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl.renderer) {
        return fail("cannot draw into the window");
    }
    // Cairo's ARGB32 words are SDL's ARGB8888 on any byte order.
    sdl.texture =
        SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!sdl.texture) {
        return fail("cannot make the window's texture");
    }

    auto& queue = dispatch::MainQueue::current();
    queue.bindToCurrentThread();
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent != static_cast<Uint32>(-1)) {
        queue.setWakeHandler([wakeEvent] {
            SDL_Event event{};
            event.type = wakeEvent;
            SDL_PushEvent(&event);
        });
    }

    ui::launchAndActivate(application_, *main);
    SDL_StartTextInput();

    FrameRenderer renderer(scale);
    auto present = [&]() -> foundation::Status {
        auto frame = renderer.render(window);
        if (!frame) {
            return foundation::Status::failure(frame.error().message);
        }
        SDL_UpdateTexture(sdl.texture, nullptr, (*frame)->data(), (*frame)->stride());
        SDL_RenderClear(sdl.renderer);
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
        SDL_RenderPresent(sdl.renderer);
        return foundation::Success{};
    };

    auto toPoints = [scale](int x, int y) { return graphics::Point{x / scale, y / scale}; };
    bool running = true;
    bool pointerDown = false;
    bool lostFocus = false;
    bool firstFrame = true;
    int status = 0;
    while (running) {
        bool changed = firstFrame;
        int waitMilliseconds = 1000;
        if (auto next = queue.secondsUntilNextTask()) {
            waitMilliseconds = static_cast<int>(std::clamp(std::ceil(*next * 1000), 0.0, 1000.0));
        }
        SDL_Event event;
        bool have = !firstFrame && SDL_WaitEventTimeout(&event, waitMilliseconds) == 1;
        while (have) {
            changed = true;
            switch (event.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    lostFocus = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && lostFocus) {
                    lostFocus = false;
                    application_.becomeActive();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && !pointerDown) {
                    pointerDown = true;
                    SDL_CaptureMouse(SDL_TRUE);
                    window.sendTouch(ui::TouchPhase::began, toPoints(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (pointerDown) {
                    window.sendTouch(ui::TouchPhase::moved, toPoints(event.motion.x, event.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && pointerDown) {
                    pointerDown = false;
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
            have = SDL_PollEvent(&event) == 1;
        }
        if (queue.pump() > 0) {
            changed = true;
        }
        if (!running || !changed) {
            continue;
        }
        if (auto presented = present(); !presented) {
            std::cerr << "wallpapers: " << presented.error().message << '\n';
            status = 1;
            break;
        }
        if (firstFrame) {
            firstFrame = false;
            if (options_.screenshot) {
                if (auto written = renderer.writePNG(window, *options_.screenshot); !written) {
                    std::cerr << "wallpapers: " << written.error().message << '\n';
                    status = 1;
                    break;
                }
                foundation::Console::print("screenshot: " + options_.screenshot->string());
            }
            if (options_.quitAfterFirstFrame) {
                break;
            }
        }
    }
    queue.setWakeHandler(nullptr);
    SDL_StopTextInput();
    return status;
}

} // namespace shell
