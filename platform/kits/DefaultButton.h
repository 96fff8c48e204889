#pragma once

#include "platform/kits/PopupDialogButton.h"

namespace kits {

// The default button of a popup dialog. Its appearance is shared by every DefaultButton of the process.
class DefaultButton : public PopupDialogButton {
public:
    static std::shared_ptr<DefaultButton> create(std::string title, double height = defaultHeight,
                                                 bool dismissOnTap = true, Action action = {});
    DefaultButton(std::string title, double height, bool dismissOnTap, Action action);
    std::string className() const override { return "DefaultButton"; }

    // Process-wide; a dialog reads it when it is shown.
    static Appearance& appearance();
    const Appearance& kindAppearance() const override { return appearance(); }
};

} // namespace kits
