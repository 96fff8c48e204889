#pragma once

#include <memory>
#include <string>

namespace ui {
class ViewController;
class Window;
} // namespace ui

namespace services {

// Where the platform's own screens (permission alert, review sheet) appear: over whatever the
// application's window shows on top.
class KeyWindow {
public:
    // The application delegate's window, or null.
    static std::shared_ptr<ui::Window> window();
    // The window's topmost screen (the last presented over its root), or null.
    static std::shared_ptr<ui::ViewController> topViewController();
    // The application's name for the platform's texts ("CFBundleName"), "This app" without one.
    static std::string applicationName();
};

} // namespace services
