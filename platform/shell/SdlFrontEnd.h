#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Region.h"
#include "platform/shell/Letterbox.h"
#include "platform/shell/ShellOptions.h"

#include <cstdint>
#include <memory>

namespace ui {
class Application;
class Window;
} // namespace ui

namespace shell {

/*
 * The desktop window. The application's window keeps the profile's size in points; the SDL window starts
 * at a pixel scale that fits the display (at most the profile's own scale, or the one asked for). The
 * user may resize it: the screen then keeps its aspect ratio, as large as fits, centred between bars
 * (shell::Letterbox), and clicks map through the same letterbox.
 *
 * 1. `open` starts SDL and makes the window, then launch and activation. Without a display it fails
 *    (SDL's offscreen and dummy drivers serve only when SDL_VIDEODRIVER names them). While the window
 *    is open, its clipboard is the general clipboard (services::Clipboard).
 * 2. Each `turn` reads all pending input, runs what the main queue has due, and draws a frame when the
 *    FramePacer lets it: the compositor redraws what changed, only those rectangles are copied into the
 *    window's surface, and only they go to the window system.
 * 3. Between turns the loop sleeps until input comes, work is posted (other threads wake it through an
 *    SDL user event that the queue's wake handler pushes), a timer falls due or a waiting frame may be
 *    drawn. An idle window costs no processor time.
 *
 * `run` is all of it until the window closes. Tests and benchmarks drive `open` and `turn` themselves
 * (SDL's "dummy" video driver needs no display), on a main queue with a virtual clock if they like.
 *
 * The left mouse button is one finger: press, drag and release become touch phases, from which the
 * window's recognizers make taps and pans. Typed text (with what an input method composes) and the
 * editing keys go to the first responder; Ctrl+C, Ctrl+X and Ctrl+V use the general clipboard. Ctrl+Q
 * quits as closing the window does. Regaining the focus after losing it is an activation.
 */
class SdlFrontEnd {
public:
    SdlFrontEnd(ui::Application& application, ShellOptions options);
    ~SdlFrontEnd();
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    // The exit status.
    int run();

    foundation::Status open();
    // False once the window has closed, or after the first frame when that was all that was asked for.
    bool turn();
    // Sleeps until the next turn has something to do.
    void waitForWork();

    // After open.
    ui::Window& window();
    // Pixels per point now: the starting scale until the window is resized.
    double scale() const;
    double refreshSeconds() const;
    int framesDrawn() const;
    // What the last frame sent to the window, in the window's pixels.
    const graphics::Region& lastUpload() const;
    // SDL's id of the window.
    std::uint32_t windowID() const;

private:
    struct Session;
    void handleEvents();
    void windowResized(int width, int height);
    // The frame the compositor draws into for the window's current surface.
    foundation::Status prepareFrame();
    void present();

    ui::Application& application_;
    ShellOptions options_;
    std::unique_ptr<Session> session_;
};

} // namespace shell
