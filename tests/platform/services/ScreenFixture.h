#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDelegate.h"

#include <memory>

namespace servicestest {

// An application whose delegate holds a window showing a plain root screen, on a virtual main queue:
// what the platform's own screens present over.
class ScreenFixture {
public:
    explicit ScreenFixture(ui::ScreenProfile profile = ui::ScreenProfile::phone())
        : previousProfile_(ui::ScreenProfile::current())
    {
        ui::ScreenProfile::setCurrent(profile);
        application_ = std::make_shared<ui::Application>();
        previousApplication_ = ui::Application::setShared(application_);
        delegate_ = std::make_shared<testsupport::WindowDelegate>();
        application_->setDelegate(delegate_);
        window = ui::Window::create(profile.bounds());
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        delegate_->setWindow(window);
    }
    ~ScreenFixture()
    {
        ui::Application::setShared(previousApplication_);
        ui::ScreenProfile::setCurrent(previousProfile_);
    }
    ScreenFixture(const ScreenFixture&) = delete;
    ScreenFixture& operator=(const ScreenFixture&) = delete;

    // Removes the window, as before the interface has loaded.
    void withoutWindow() { delegate_->setWindow(nullptr); }

    testsupport::VirtualMainQueue main;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;

private:
    ui::ScreenProfile previousProfile_;
    std::shared_ptr<ui::Application> application_;
    std::shared_ptr<ui::Application> previousApplication_;
    std::shared_ptr<testsupport::WindowDelegate> delegate_;
};

} // namespace servicestest
