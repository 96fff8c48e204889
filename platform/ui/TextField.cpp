#include "platform/ui/TextField.h"

#include "platform/graphics/GraphicsContext.h"

namespace ui {

namespace {

constexpr double horizontalInset = 7;
const graphics::Color placeholderColor = graphics::Color::rgb(0.24, 0.24, 0.26, 0.3);

} // namespace

std::size_t lastCharacterStart(const std::string& text)
{
    if (text.empty()) {
        return 0;
    }
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        --i;
    }
    return i;
}

std::shared_ptr<TextField> TextField::create(graphics::Rect frame)
{
    return std::make_shared<TextField>(frame);
}

TextField::TextField(graphics::Rect frame) : Control(frame)
{
    style_.font = graphics::Font::systemFont(17);
    style_.alignment = graphics::TextAlignment::natural;
    style_.lineBreakMode = graphics::LineBreakMode::byClipping;
}

void TextField::setText(std::optional<std::string> text)
{
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder)
{
    if (placeholder == placeholder_) {
        return;
    }
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(graphics::Font font)
{
    if (font == style_.font) {
        return;
    }
    style_.font = std::move(font);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setTextColor(graphics::Color color)
{
    if (color == style_.color) {
        return;
    }
    style_.color = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(graphics::TextAlignment alignment)
{
    if (alignment == style_.alignment) {
        return;
    }
    style_.alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    if (style == borderStyle_) {
        return;
    }
    borderStyle_ = style;
    setNeedsDisplay();
}

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) {
        return false;
    }
    return Control::becomeFirstResponder();
}

void TextField::didBecomeFirstResponder()
{
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
    sendActions(ControlEvent::editingDidBegin);
}

bool TextField::shouldResignFirstResponder()
{
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didResignFirstResponder()
{
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
    sendActions(ControlEvent::editingDidEnd);
}

bool TextField::replace(TextRange range, const std::string& replacement)
{
    const std::string current = text_.value_or("");
    if (range.location > current.size() || range.length > current.size() - range.location) {
        return false;
    }
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) {
        return false;
    }
    std::string updated = current;
    updated.replace(range.location, range.length, replacement);
    setText(std::move(updated));
    sendActions(ControlEvent::editingChanged);
    return true;
}

void TextField::insertText(const std::string& text)
{
    if (!isFirstResponder() || text.empty()) {
        return;
    }
    const auto length = text_.value_or("").size();
    replace({length, 0}, text);
}

void TextField::deleteBackward()
{
    if (!isFirstResponder() || !text_ || text_->empty()) {
        return;
    }
    const auto start = lastCharacterStart(*text_);
    replace({start, text_->size() - start}, "");
}

void TextField::pressReturn()
{
    if (!isFirstResponder()) {
        return;
    }
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) {
        return;
    }
    if (hasTargets(ControlEvent::editingDidEndOnExit)) {
        sendActions(ControlEvent::editingDidEndOnExit);
        resignFirstResponder();
    }
}

void TextField::touchesEnded(const Touches& touches, const Event& event)
{
    const bool inside = isTracking() && touchIsInside(touches);
    Control::touchesEnded(touches, event);
    if (inside) {
        becomeFirstResponder();
    }
}

graphics::Size TextField::intrinsicContentSize() const
{
    graphics::TextStyle style = style_;
    const std::string sample = text_ && !text_->empty() ? *text_ : placeholder_.value_or("");
    const auto measured = graphics::TextLayout(sample.empty() ? std::string(" ") : sample, style).measure();
    return {(sample.empty() ? 0 : measured.width) + 2 * horizontalInset, measured.height + 4};
}

void TextField::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    const auto b = bounds();
    if (borderStyle_ == TextBorderStyle::roundedRect) {
        // White unless the field has a colour of its own (light text on a dark field, say).
        context.setFillColor(backgroundColor().value_or(graphics::Color::whiteColor()));
        context.fillRoundedRect(b, 5);
        context.setStrokeColor(graphics::Color::white(0.8));
        context.setLineWidth(1);
        context.strokeRoundedRect(b.insetBy(0.5, 0.5), 5);
    } else if (borderStyle_ == TextBorderStyle::line || borderStyle_ == TextBorderStyle::bezel) {
        context.setStrokeColor(graphics::Color::blackColor());
        context.setLineWidth(1);
        context.strokeRect(b.insetBy(0.5, 0.5));
    }
    if (auto text = shownText()) {
        text->draw(context, b.insetBy(horizontalInset, 0));
    }
}

std::optional<graphics::TextLayout> TextField::shownText() const
{
    if (text_ && !text_->empty()) {
        return graphics::TextLayout(*text_, style_);
    }
    if (placeholder_ && !placeholder_->empty()) {
        graphics::TextStyle style = style_;
        style.color = placeholderColor;
        return graphics::TextLayout(*placeholder_, style);
    }
    return std::nullopt;
}

std::optional<graphics::Rect> TextField::drawingBounds() const
{
    const auto b = bounds();
    auto text = shownText();
    return text ? b.united(text->paintedRect(b.insetBy(horizontalInset, 0))) : b;
}

} // namespace ui
