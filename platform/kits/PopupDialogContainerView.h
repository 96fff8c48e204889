#pragma once

#include "platform/graphics/Color.h"
#include "platform/kits/PopupDialogOptions.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace kits {

class PopupDialogButton;

// The dialog's card: the content on top, the buttons below it in a row or a stack. The outer view casts
// the shadow; an inner view carries the background and the rounded corners and clips to them.
class PopupDialogContainerView : public ui::View {
public:
    struct Appearance {
        graphics::Color backgroundColor = graphics::Color::whiteColor();
        double cornerRadius = 4;
        bool shadowEnabled = true;
        graphics::Color shadowColor = graphics::Color::blackColor();
    };
    static constexpr double enabledShadowOpacity = 0.4;
    static constexpr double enabledShadowRadius = 5;

    // Process-wide; a dialog reads it when it is shown.
    static Appearance& appearance();

    static std::shared_ptr<PopupDialogContainerView> create();
    PopupDialogContainerView();
    std::string className() const override { return "PopupDialogContainerView"; }

    // The rounded, clipping card inside, which holds the content and the buttons.
    const std::shared_ptr<ui::View>& cardView() const { return card_; }

    void setContentView(std::shared_ptr<ui::View> content);
    const std::shared_ptr<ui::View>& contentView() const { return content_; }
    void setButtons(std::vector<std::shared_ptr<PopupDialogButton>> buttons, LayoutAxis axis);

    void applyAppearance(const Appearance& look);
    double heightForWidth(double width) const;

protected:
    void layoutSubviews() override;

private:
    double contentHeight(double width) const;
    double buttonsHeight() const;

    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::View> content_;
    std::vector<std::shared_ptr<PopupDialogButton>> buttons_;
    LayoutAxis axis_ = LayoutAxis::vertical;
    double hostedHeight_ = 0;
};

} // namespace kits
