/*
 * Creates default popup dialog buttons. `appearance` returns one process-wide Appearance holding
 * default values, and changes through that reference apply to every DefaultButton.
 */
#include "platform/kits/DefaultButton.h"

namespace kits {

std::shared_ptr<DefaultButton> DefaultButton::create(std::string title, double height, bool dismissOnTap,
                                                     Action action)
{
    // build runs after make_shared, once the button is owned by a shared pointer.
    auto button = std::make_shared<DefaultButton>(std::move(title), height, dismissOnTap, std::move(action));
    button->build();
    return button;
}

DefaultButton::DefaultButton(std::string title, double height, bool dismissOnTap, Action action)
    : PopupDialogButton(std::move(title), height, dismissOnTap, std::move(action))
{
}

PopupDialogButton::Appearance& DefaultButton::appearance()
{
    static Appearance shared;
    return shared;
}

} // namespace kits
