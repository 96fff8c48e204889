#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

#include <memory>

namespace testsupport {

// An application delegate that only keeps the window it is given, as the front ends hand it one:
// what banners and other window-wide views are drawn over.
class WindowDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) override { window_ = std::move(window); }

private:
    std::shared_ptr<ui::Window> window_;
};

} // namespace testsupport
