#pragma once

#include "platform/kits/PopupDialogButton.h"

namespace kits {

// The cancel button of a popup dialog. Its appearance is shared by every CancelButton of the process.
class CancelButton : public PopupDialogButton {
public:
    static std::shared_ptr<CancelButton> create(std::string title, double height = defaultHeight,
                                                bool dismissOnTap = true, Action action = {});
    CancelButton(std::string title, double height, bool dismissOnTap, Action action);
    std::string className() const override { return "CancelButton"; }

    // Process-wide; a dialog reads it when it is shown.
    static Appearance& appearance();
    const Appearance& kindAppearance() const override { return appearance(); }
};

} // namespace kits
