/*
 * Creates the cancel buttons of popup dialogs and keeps the one appearance they all share.
 * kindAppearance returns that shared object, so a change through `appearance()` reaches every
 * cancel button.
 */
#include "platform/kits/CancelButton.h"

namespace kits {

std::shared_ptr<CancelButton> CancelButton::create(std::string title, double height, bool dismissOnTap,
                                                   Action action)
{
    // build runs only after the shared object exists, the same way as for DefaultButton.
    auto button = std::make_shared<CancelButton>(std::move(title), height, dismissOnTap, std::move(action));
    button->build();
    return button;
}

CancelButton::CancelButton(std::string title, double height, bool dismissOnTap, Action action)
    : PopupDialogButton(std::move(title), height, dismissOnTap, std::move(action))
{
}

PopupDialogButton::Appearance& CancelButton::appearance()
{
    // A cancel button reads quieter than the default one.
    static Appearance shared = [] {
        Appearance look;
        look.titleColor = graphics::Color::lightGrayColor();
        return look;
    }();
    return shared;
}

} // namespace kits
