#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace kits {

// The content of a dialog made from a title, a message and an image: the image across the full width
// on top, then the title and the message, centred.
class PopupDialogDefaultView : public ui::View {
public:
    struct Appearance {
        graphics::Font titleFont = graphics::Font::boldSystemFont(14);
        graphics::Color titleColor = graphics::Color::white(0.4);
        graphics::Font messageFont = graphics::Font::systemFont(14);
        graphics::Color messageColor = graphics::Color::white(0.6);
    };
    static constexpr double padding = 15;
    static constexpr double spacing = 8;

    // Process-wide; a dialog reads it when it is shown.
    static Appearance& appearance();

    static std::shared_ptr<PopupDialogDefaultView> create(std::string title, std::string message,
                                                          graphics::ImagePtr image);
    PopupDialogDefaultView();
    std::string className() const override { return "PopupDialogDefaultView"; }

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }

    void applyAppearance(const Appearance& look);
    double heightForWidth(double width) const;

protected:
    void layoutSubviews() override;

private:
    double imageHeight(double width) const;

    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> messageLabel_;
};

} // namespace kits
