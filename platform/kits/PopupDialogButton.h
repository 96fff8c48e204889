#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/kits/PopupDialogOptions.h"
#include "platform/ui/Button.h"

#include <functional>
#include <memory>
#include <string>

namespace kits {

/*
 * A button of a popup dialog: a title, a height, whether tapping it closes the dialog, and an action.
 * The dialog it belongs to runs the action (see PopupDialog). Its look comes from the appearance of its
 * kind (DefaultButton, CancelButton), read when the dialog is shown.
 */
class PopupDialogButton : public ui::Button {
public:
    using Action = std::function<void()>;

    // What the platform's layer offers for a shadow.
    struct Layer {
        graphics::Color shadowColor = graphics::Color::blackColor();
        graphics::Size shadowOffset{0, -3};
        double shadowRadius = 3;
        double shadowOpacity = 0;
    };
    struct Appearance {
        graphics::Font titleFont = graphics::Font::systemFont(14);
        graphics::Color titleColor = graphics::Color::rgb(0.25, 0.53, 0.91);
        graphics::Color buttonColor = graphics::Color::whiteColor();
        graphics::Color separatorColor = graphics::Color::white(0.9);
        Layer layer;
    };

    static constexpr double defaultHeight = 45;
    static constexpr double separatorThickness = 1;

    PopupDialogButton(std::string title, double height, bool dismissOnTap, Action action);
    std::string className() const override { return "PopupDialogButton"; }

    double buttonHeight() const { return buttonHeight_; }
    bool dismissOnTap() const { return dismissOnTap_; }
    // Runs the action; the dialog calls it once per tap it accepts.
    void performAction() const;

    // The appearance of this button's kind, as it stands now.
    virtual const Appearance& kindAppearance() const = 0;
    // Takes the current appearance of its kind; the dialog calls this when it is shown.
    void applyAppearance();
    // The lines that part this button from the content above and from the button before it.
    const std::shared_ptr<ui::View>& topSeparator() const { return topSeparator_; }
    const std::shared_ptr<ui::View>& leadingSeparator() const { return leadingSeparator_; }
    // Shows the line before this button only where one is needed (a later button in a row).
    void setShowsLeadingSeparator(bool shows);

    // The owning dialog learns of taps through this.
    void setTapHandler(std::function<void(PopupDialogButton&)> handler) { tapHandler_ = std::move(handler); }

protected:
    void layoutSubviews() override;
    // Adds the separators and the touch target; subclasses call it once constructed.
    void build();

private:
    double buttonHeight_;
    bool dismissOnTap_;
    Action action_;
    std::function<void(PopupDialogButton&)> tapHandler_;
    std::shared_ptr<ui::View> topSeparator_;
    std::shared_ptr<ui::View> leadingSeparator_;
};

} // namespace kits
