#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace ui {

// Static text. Its intrinsic size is the measured text, so constraints may leave its size open. Like
// the platform's label it ignores touches unless told otherwise: they go to what lies behind it.
class Label : public View {
public:
    static std::shared_ptr<Label> create(graphics::Rect frame = {});
    explicit Label(graphics::Rect frame = {});
    std::string className() const override { return "Label"; }

    // Absent until set; absent and empty both draw nothing.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    const graphics::Font& font() const { return style_.font; }
    void setFont(graphics::Font font);
    graphics::Color textColor() const { return style_.color; }
    void setTextColor(graphics::Color color);
    graphics::TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(graphics::TextAlignment alignment);
    // 0 means as many lines as the text needs.
    int numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int lines);
    graphics::LineBreakMode lineBreakMode() const { return style_.lineBreakMode; }
    void setLineBreakMode(graphics::LineBreakMode mode);
    const graphics::TextStyle& textStyle() const { return style_; }

    graphics::Size intrinsicContentSize() const override;
    graphics::Size intrinsicContentSizeForWidth(double width) const override;
    std::optional<graphics::Rect> drawingBounds() const override;

protected:
    // Draws the text into `context`, vertically centred in the bounds, in the context's current
    // transform (subclasses call this for the plain label drawing).
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    void textChanged();

    std::optional<std::string> text_;
    graphics::TextStyle style_;
};

} // namespace ui
