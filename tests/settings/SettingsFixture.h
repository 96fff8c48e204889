#pragma once

#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/Console.h"
#include "platform/kits/BannerQueue.h"
#include "platform/services/MailHandler.h"
#include "platform/services/RecordingMailHandler.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/screens/ScreenProbe.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace settingstest {

/*
 * Screens from the real Main.json on a virtual main queue, with a recording URL opener and mail
 * handler, the in-memory backend, the banners and the console captured, and a chosen device profile.
 */
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest();
    ~SettingsTest() override;

    // A new screen of the named scene, not yet loaded.
    template <typename T> std::shared_ptr<T> makeScene(const std::string& name)
    {
        auto made = storyboard()->instantiateViewController(name);
        if (!made) {
            ADD_FAILURE() << made.error().message;
            return nullptr;
        }
        auto screen = std::dynamic_pointer_cast<T>(*made);
        EXPECT_TRUE(screen) << "scene " << name << " has another class";
        return screen;
    }
    std::shared_ptr<const ui::Storyboard> storyboard();

    // Shows the screen as the window's root, on its own.
    void showAlone(const std::shared_ptr<ui::ViewController>& screen);
    // Shows a plain first screen in a navigation container and pushes `screen` onto it.
    std::shared_ptr<ui::NavigationController> showPushed(const std::shared_ptr<ui::ViewController>& screen);

    std::vector<std::tuple<std::string, std::string, kits::BannerStyle>> banners() const;
    // What the window shows now.
    screentest::ScreenProbe onScreen() const { return screentest::ScreenProbe(window); }
    // The constraints made anywhere in the window that constrain `view` itself.
    std::vector<std::shared_ptr<ui::Constraint>> constraintsOn(const std::shared_ptr<ui::View>& view) const;
    // Switches the device profile for screens made from now on (restored at the end).
    void useProfile(ui::ScreenProfile profile);

    testsupport::VirtualMainQueue main;
    foundation::Console::Capture console;
    backend::ScopedTestClient client;
    std::shared_ptr<services::RecordingUrlOpener> opener = std::make_shared<services::RecordingUrlOpener>();
    std::shared_ptr<services::RecordingMailHandler> mail = std::make_shared<services::RecordingMailHandler>();
    std::shared_ptr<ui::InterfaceLoader> loader;
    std::shared_ptr<ui::Window> window;

private:
    std::shared_ptr<const ui::Storyboard> storyboard_;
    std::shared_ptr<ui::Application> previousApplication_;
    std::shared_ptr<services::UrlOpener> previousOpener_;
    std::shared_ptr<services::MailHandler> previousMail_;
    std::shared_ptr<ui::InterfaceLoader> previousLoader_;
    ui::ScreenProfile previousProfile_;
};

} // namespace settingstest
