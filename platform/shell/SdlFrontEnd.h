#pragma once

#include "platform/shell/ShellOptions.h"

namespace ui {
class Application;
}

namespace shell {

/*
 * The desktop window. The application's window keeps the profile's size in points; the SDL window
 * shows it at a pixel scale that fits the display (at most the profile's own scale). Each frame draws
 * the whole window with the values on screen into a Cairo frame buffer at that scale and uploads it
 * to one streaming texture.
 *
 * The loop sleeps in SDL_WaitEventTimeout until the next main-queue deadline (animations tick through
 * the queue, so they wake it frame by frame); work posted from other threads wakes it through an SDL
 * user event pushed by the queue's wake handler. A frame is drawn only after an event or after tasks
 * ran, so an idle window costs no processor time.
 *
 * The left mouse button is one finger: press, drag and release become touch phases, from which the
 * window's recognizers make taps and pans. Typed text, Return and Backspace go to the first responder.
 * Regaining the focus after losing it is an activation.
 */
class SdlFrontEnd {
public:
    SdlFrontEnd(ui::Application& application, ShellOptions options);
    int run();

private:
    ui::Application& application_;
    ShellOptions options_;
};

} // namespace shell
