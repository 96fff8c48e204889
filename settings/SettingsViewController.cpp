/*
 * Implements the settings screen: layout built in code, the navigation bar hidden only while the
 * screen shows, and button actions that open web pages, share the app or compose the support
 * e-mail. A source screen's prepare calls handOff, which sets contactOnly on the destination.
 * viewDidLoad then lays out the buttons, opens the composer and clears the flag, so the composer
 * opens on one load only. The composer reports back through mailComposeController, which logs the
 * outcome and dismisses it. registerClass binds the interface description's outlet and action
 * names to these members, so those strings must match it exactly.
 */
#include "settings/SettingsViewController.h"

#include "app/AppSettings.h"
#include "core/AppVersion.h"
#include "core/DeviceModel.h"
#include "core/LayoutHelpers.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/URL.h"
#include "platform/services/ActivityViewController.h"
#include "platform/services/PopoverPresentationController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"

void SettingsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Layout runs before the composer is presented, so the screen behind the composer is already
    // arranged.
    setupLayout();
    // The flag is consumed here: clearing it means a later viewDidLoad on the same object does not
    // open the composer a second time.
    if (contactOnly) {
        openContactMail();
        contactOnly = false;
    }
}

void SettingsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // A screen presented on its own has no navigation controller; then there is no bar to hide and
    // nothing happens.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

void SettingsViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Undoes viewWillAppear, so the screen underneath in the same container gets its bar back.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// Builds one column on the instructions button, which is centred vertically and spans the root
// view less 5 points on each side. Going up, the column has contact us and then terms of use;
// going down, tell a friend and then live wallpapers. Each gap is 7 points, and every button takes
// its left and right edges from the instructions button. The close button sits apart, at a fixed
// 46 by 30, 60 points down and 15 in.
void SettingsViewController::setupLayout()
{
    auto& root = *view();
    centerYInSuperview(*instructionsButton, 0);
    anchor(*instructionsButton,
           AnchorArguments{
               .left = root.leftAnchor(), .right = root.rightAnchor(), .paddingLeft = 5, .paddingRight = 5});

    // Terms of use hangs off contact us's top and not off the instructions button, so the two
    // stack: terms, contact, instructions.
    anchor(*termsOfUseButton, AnchorArguments{.left = instructionsButton->leftAnchor(),
                                              .bottom = contactUsButton->topAnchor(),
                                              .right = instructionsButton->rightAnchor(),
                                              .paddingBottom = 7});
    anchor(*contactUsButton, AnchorArguments{.left = instructionsButton->leftAnchor(),
                                             .bottom = instructionsButton->topAnchor(),
                                             .right = instructionsButton->rightAnchor(),
                                             .paddingBottom = 7});
    anchor(*tellAFriendButton, AnchorArguments{.top = instructionsButton->bottomAnchor(),
                                               .left = instructionsButton->leftAnchor(),
                                               .right = instructionsButton->rightAnchor(),
                                               .paddingTop = 7});
    anchor(*liveWallpaeprsButton, AnchorArguments{.top = tellAFriendButton->bottomAnchor(),
                                                  .left = instructionsButton->leftAnchor(),
                                                  .right = instructionsButton->rightAnchor(),
                                                  .paddingTop = 7});
    anchor(*closeButton, AnchorArguments{.top = root.topAnchor(),
                                         .left = root.leftAnchor(),
                                         .paddingTop = 60,
                                         .paddingLeft = 15,
                                         .width = 46,
                                         .height = 30});
}

void SettingsViewController::openURL(std::string_view text)
{
    // An empty result means the text did not parse as a URL, and the method returns without
    // calling the application.
    auto url = foundation::URL::create(text);
    if (!url) {
        return;
    }
    ui::Application::shared().openURL(*url, {}, nullptr);
}

void SettingsViewController::shareApp()
{
    // The activity sheet gets a single item, the share text.
    auto sheet = services::ActivityViewController::create({std::string(settings::shareText)});
    // A popover controller exists only when the sheet is shown as a popover. It is then anchored
    // to the tell-a-friend button; otherwise the sheet is presented unchanged.
    if (auto popover = sheet->popoverPresentationController()) {
        popover->setSourceView(tellAFriendButton.get());
    }
    present(sheet, true);
}

// Built by concatenation. With version "2.1", system "17.0" and device "X1", the last three lines
// read "Version: 2.1", "17.0" and "X1", and a newline ends the text.
std::string SettingsViewController::contactMailBody(const std::string& version,
                                                    const std::string& systemVersion,
                                                    const std::string& deviceModel)
{
    return "\n\n\nDrym - Wallpapers\n" + ("Version: " + version) + "\n" + systemVersion + "\n" + deviceModel +
           "\n";
}

void SettingsViewController::openContactMail()
{
    // Without a mail account there is no composer: the user gets an alert that shows the support
    // address.
    if (!services::MailComposeViewController::canSendMail()) {
        showNoMailAlert();
        return;
    }
    auto composer = services::MailComposeViewController::create();
    // shared_from_this requires this controller to be owned by a shared_ptr. Handing the composer
    // a weak_ptr means the composer does not keep this screen alive.
    auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    composer->setMailComposeDelegate(std::weak_ptr<services::MailComposeViewControllerDelegate>(self));
    composer->setSubject(mailSubject);
    composer->setMessageBody(
        contactMailBody(appVersion(), foundation::DeviceInfo::systemVersion(), deviceModelIdentifier()),
        false);
    composer->setToRecipients({std::string(settings::supportEmailAddress)});
    present(composer, true);
}

void SettingsViewController::showNoMailAlert()
{
    // The support address is appended to the message, so the user can still write to it by hand.
    auto alert =
        ui::AlertController::create(noMailTitle, noMailMessage + std::string(settings::supportEmailAddress),
                                    ui::AlertControllerStyle::alert);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle, nullptr));
    present(alert, true);
}

void SettingsViewController::mailComposeController(services::MailComposeViewController& controller,
                                                   services::MailComposeResult result,
                                                   const std::optional<foundation::Error>& error)
{
    (void)error;
    // Cancelled, saved and failed results each print one console line; sent prints nothing. The
    // error argument is never read.
    switch (result) {
    case services::MailComposeResult::cancelled:
        foundation::Console::print("Cancelled");
        break;
    case services::MailComposeResult::saved:
        foundation::Console::print("Saved");
        break;
    case services::MailComposeResult::failed:
        foundation::Console::print("Failed");
        break;
    case services::MailComposeResult::sent:
        break;
    }
    // The composer is dismissed whatever the result.
    controller.dismiss(true);
}

void SettingsViewController::termsOfUseTapped(const std::shared_ptr<ui::Responder>&)
{
    openURL(settings::termsOfUseURL);
}

void SettingsViewController::contactUsTapped(const std::shared_ptr<ui::Responder>&)
{
    openContactMail();
}

void SettingsViewController::instructionsTapped(const std::shared_ptr<ui::Responder>&)
{
    openURL(settings::instructionsURL);
}

void SettingsViewController::tellAFriendTapped(const std::shared_ptr<ui::Responder>&)
{
    shareApp();
}

void SettingsViewController::liveWallpapersTapped(const std::shared_ptr<ui::Responder>&)
{
    openURL(settings::liveWallpapersStoreURL);
}

void SettingsViewController::handOff(ui::StoryboardSegue& segue)
{
    // handOff only acts on the contact segue. The dynamic cast yields null when the destination is
    // any other kind of controller, so such destinations are left untouched.
    if (segue.identifier() != contactSegueIdentifier) {
        return;
    }
    if (auto settingsScreen = std::dynamic_pointer_cast<SettingsViewController>(segue.destination())) {
        settingsScreen->contactOnly = true;
    }
}

void SettingsViewController::registerClass(ui::ClassRegistry& registry)
{
    // Action names end in ':' because each action takes the sender. The button outlets and their
    // actions are registered under the same names the interface description uses.
    registry.addController<SettingsViewController>("SettingsViewController")
        .outlet("termsOfUseButton", &SettingsViewController::termsOfUseButton)
        .outlet("contactUsButton", &SettingsViewController::contactUsButton)
        .outlet("instructionsButton", &SettingsViewController::instructionsButton)
        .outlet("tellAFriendButton", &SettingsViewController::tellAFriendButton)
        .outlet("liveWallpaeprsButton", &SettingsViewController::liveWallpaeprsButton)
        .outlet("closeButton", &SettingsViewController::closeButton)
        .action("termsOfUseTapped:", &SettingsViewController::termsOfUseTapped)
        .action("contactUsTapped:", &SettingsViewController::contactUsTapped)
        .action("instructionsTapped:", &SettingsViewController::instructionsTapped)
        .action("tellAFriendTapped:", &SettingsViewController::tellAFriendTapped)
        .action("liveWallpapersTapped:", &SettingsViewController::liveWallpapersTapped);
}
