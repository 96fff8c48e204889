/*
 * A view that draws optional text in one TextStyle. Each setter ignores an unchanged value;
 * changes that can alter the measured size (text, font, line count, line break mode) also
 * invalidate the intrinsic size, while colour and alignment only redraw. Measuring, painted bounds
 * and drawing all build a TextLayout from the text and effectiveStyle, so they agree.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/GraphicsContext.h"

namespace ui {

std::shared_ptr<Label> Label::create(graphics::Rect frame)
{
    return std::make_shared<Label>(frame);
}

Label::Label(graphics::Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::textChanged()
{
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setText(std::optional<std::string> text)
{
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    textChanged();
}

void Label::setFont(graphics::Font font)
{
    if (font == style_.font) {
        return;
    }
    style_.font = std::move(font);
    textChanged();
}

void Label::setTextColor(graphics::Color color)
{
    if (color == style_.color) {
        return;
    }
    style_.color = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(graphics::TextAlignment alignment)
{
    if (alignment == style_.alignment) {
        return;
    }
    style_.alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts clamp to 0, the "as many lines as needed" value: setNumberOfLines(-3) stores
    // 0, and is a no-op if already 0.
    lines = std::max(0, lines);
    if (lines == style_.numberOfLines) {
        return;
    }
    style_.numberOfLines = lines;
    textChanged();
}

void Label::setLineBreakMode(graphics::LineBreakMode mode)
{
    if (mode == style_.lineBreakMode) {
        return;
    }
    style_.lineBreakMode = mode;
    textChanged();
}

namespace {

// Pango ellipsizes a layout without a line limit to one line, so a label with as many lines as the
// text needs wraps without truncating (it has nothing to cut anyway).
graphics::TextStyle effectiveStyle(const graphics::TextStyle& style)
{
    graphics::TextStyle result = style;
    // For example, numberOfLines 0 with a truncating mode is laid out with word wrapping;
    // character wrapping is kept as is.
    if (style.numberOfLines == 0 && style.lineBreakMode != graphics::LineBreakMode::byCharWrapping) {
        result.lineBreakMode = graphics::LineBreakMode::byWordWrapping;
    }
    return result;
}

} // namespace

graphics::Size Label::intrinsicContentSize() const
{
    if (!text_ || text_->empty()) {
        return {0, 0};
    }
    return graphics::TextLayout(*text_, effectiveStyle(style_)).measure();
}

graphics::Size Label::intrinsicContentSizeForWidth(double width) const
{
    // A single line, or no usable width, cannot wrap, so the width-free measurement applies.
    if (style_.numberOfLines == 1 || width <= 0) {
        return intrinsicContentSize();
    }
    if (!text_ || text_->empty()) {
        return {0, 0};
    }
    return graphics::TextLayout(*text_, effectiveStyle(style_)).measure(width);
}

std::optional<graphics::Rect> Label::drawingBounds() const
{
    if (!text_ || text_->empty() || bounds().isEmpty()) {
        // An empty rectangle, not an absent one: nothing is painted when there is no text or no
        // area.
        return graphics::Rect{};
    }
    return graphics::TextLayout(*text_, effectiveStyle(style_)).paintedRect(bounds());
}

void Label::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    if (!text_ || text_->empty()) {
        return;
    }
    const auto b = bounds();
    if (b.isEmpty()) {
        return;
    }
    graphics::TextLayout(*text_, effectiveStyle(style_)).draw(context, b);
}

} // namespace ui
