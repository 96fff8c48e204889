/*
 * Builds and shows the notification permission question. title names the application, message
 * lists the requested kinds, and ask presents an alert whose two buttons each pass the user's
 * choice to the answer callback.
 */
#include "platform/services/AlertAuthorizationPrompt.h"

#include "platform/services/KeyWindow.h"
#include "platform/ui/AlertController.h"

namespace services {

std::string AlertAuthorizationPrompt::title()
{
    return "\u201c" + KeyWindow::applicationName() + "\u201d Would Like to Send You Notifications";
}

std::string AlertAuthorizationPrompt::message(AuthorizationOptions options)
{
    std::vector<std::string> kinds;
    if (options & authorizationOptionAlert) {
        kinds.push_back("alerts");
    }
    if (options & authorizationOptionSound) {
        kinds.push_back("sounds");
    }
    if (options & authorizationOptionBadge) {
        kinds.push_back("icon badges");
    }
    // With no recognised option bit the text is a generic sentence instead of an empty list.
    if (kinds.empty()) {
        return "Notifications may appear on this device.";
    }
    std::string list;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Commas between items and "and" before the last: all three give "alerts, sounds and icon
        // badges", and two give "alerts and sounds".
        list += (i == 0 ? "" : (i + 1 == kinds.size() ? " and " : ", ")) + kinds[i];
    }
    return "Notifications may include " + list + ".";
}

void AlertAuthorizationPrompt::ask(AuthorizationOptions options, Answer answer)
{
    auto presenter = KeyWindow::topViewController();
    // With no screen to present on, the answer is an error, given at once.
    if (!presenter) {
        answer(foundation::Error{"no window to ask for notification permission on"});
        return;
    }
    auto alert = ui::AlertController::create(title(), message(options), ui::AlertControllerStyle::alert);
    // Each action holds its own copy of the callback, and only the tapped button calls it.
    alert->addAction(ui::AlertAction::create("Don't Allow", ui::AlertActionStyle::cancel,
                                             [answer](ui::AlertAction&) { answer(false); }));
    alert->addAction(ui::AlertAction::create("Allow", ui::AlertActionStyle::defaultStyle,
                                             [answer](ui::AlertAction&) { answer(true); }));
    presenter->present(alert, true);
}

} // namespace services
