#pragma once

#include "platform/kits/AnimatableButton.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class ClassRegistry;
class StoryboardSegue;
} // namespace ui

/*
 * The settings screen: a column of five buttons centred on the instructions button, and a close
 * button whose behaviour the interface description defines. Two buttons open web pages and one the
 * store page of another app, one shares the share text, one composes the support e-mail.
 *
 * Screens that lead here through "toSettings" set `contactOnly` before the view loads; loading then
 * opens the support e-mail at once, and only once.
 */
class SettingsViewController : public ui::ViewController, public services::MailComposeViewControllerDelegate {
public:
    static constexpr const char* contactSegueIdentifier = "toSettings";
    static constexpr const char* mailSubject = "Description";
    static constexpr const char* noMailTitle = "No Mail Set Up";
    static constexpr const char* noMailMessage =
        "Seems like you have no emails set up. You can either set up an email or contact us at ";

    SettingsViewController() = default;
    std::string className() const override { return "SettingsViewController"; }

    ui::Outlet<kits::AnimatableButton> termsOfUseButton;
    ui::Outlet<kits::AnimatableButton> contactUsButton;
    ui::Outlet<kits::AnimatableButton> instructionsButton;
    ui::Outlet<kits::AnimatableButton> tellAFriendButton;
    // Spelt as the interface description connects it.
    ui::Outlet<kits::AnimatableButton> liveWallpaeprsButton;
    ui::Outlet<ui::Button> closeButton;
    bool contactOnly = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void setupLayout();
    virtual void shareApp();
    virtual void openContactMail();
    virtual void showNoMailAlert();

    // Opens the text as a URL through the application; a text that is no URL does nothing.
    void openURL(std::string_view text);

    void termsOfUseTapped(const std::shared_ptr<ui::Responder>& sender);
    void contactUsTapped(const std::shared_ptr<ui::Responder>& sender);
    void instructionsTapped(const std::shared_ptr<ui::Responder>& sender);
    void tellAFriendTapped(const std::shared_ptr<ui::Responder>& sender);
    void liveWallpapersTapped(const std::shared_ptr<ui::Responder>& sender);

    void mailComposeController(services::MailComposeViewController& controller,
                               services::MailComposeResult result,
                               const std::optional<foundation::Error>& error) override;

    // The support e-mail's body: three empty lines, the product, then version, system and device lines.
    static std::string contactMailBody(const std::string& version, const std::string& systemVersion,
                                       const std::string& deviceModel);

    // What a source screen's prepare does: on "toSettings" the settings screen it leads to opens the
    // support e-mail as it loads. Other identifiers, and destinations that are no settings screen,
    // are left alone.
    static void handOff(ui::StoryboardSegue& segue);

    static void registerClass(ui::ClassRegistry& registry);
};
