#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Control.h"

#include <map>
#include <optional>
#include <string>

namespace ui {

// custom shows images in their own colours; system tints images and titles with the tint colour
// unless told otherwise, and dims them while highlighted.
enum class ButtonType { custom, system };

/*
 * A control with an image and a title per control state. A state without its own value falls back to
 * the normal state's. Image and title sit side by side, centred; an image larger than the button is
 * scaled down to fit, keeping its proportions.
 */
class Button : public Control {
public:
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::system, graphics::Rect frame = {});
    explicit Button(ButtonType type = ButtonType::system, graphics::Rect frame = {});
    std::string className() const override { return "Button"; }

    ButtonType buttonType() const { return type_; }

    void setImage(graphics::ImagePtr image, ControlState state);
    graphics::ImagePtr imageForState(ControlState state) const;
    void setTitle(std::optional<std::string> title, ControlState state);
    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleColor(std::optional<graphics::Color> color, ControlState state);
    graphics::Color titleColorForState(ControlState state) const;
    const graphics::Font& titleFont() const { return titleFont_; }
    void setTitleFont(graphics::Font font);

    // What the button shows now.
    graphics::ImagePtr currentImage() const { return imageForState(state()); }
    std::optional<std::string> currentTitle() const { return titleForState(state()); }

    graphics::Size intrinsicContentSize() const override;
    std::optional<graphics::Rect> drawingBounds() const override;

protected:
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    // What shows for the current state and where: the image, the title beside it.
    struct Arrangement {
        graphics::ImagePtr image;
        graphics::Rect imageRect;
        std::optional<graphics::Color> tint;
        std::optional<graphics::TextLayout> title;
        graphics::Rect titleRect;
    };
    Arrangement arrange() const;

    template <typename T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, ControlState state);
    void contentChanged();

    ButtonType type_;
    std::map<unsigned, graphics::ImagePtr> images_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, graphics::Color> titleColors_;
    graphics::Font titleFont_ = graphics::Font::systemFont(15);
};

} // namespace ui
