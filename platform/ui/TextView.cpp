#include "platform/ui/TextView.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>

namespace ui {

std::shared_ptr<TextView> TextView::create(graphics::Rect frame)
{
    return std::make_shared<TextView>(frame);
}

TextView::TextView(graphics::Rect frame) : View(frame)
{
    style_.font = graphics::Font::systemFont(12);
    style_.numberOfLines = 0;
    style_.lineBreakMode = graphics::LineBreakMode::byWordWrapping;
    setClipsToBounds(true);
}

void TextView::setText(std::string text)
{
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    setNeedsDisplay();
}

void TextView::setFont(graphics::Font font)
{
    if (font == style_.font) {
        return;
    }
    style_.font = std::move(font);
    setNeedsDisplay();
}

void TextView::setTextColor(graphics::Color color)
{
    if (color == style_.color) {
        return;
    }
    style_.color = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(graphics::TextAlignment alignment)
{
    if (alignment == style_.alignment) {
        return;
    }
    style_.alignment = alignment;
    setNeedsDisplay();
}

void TextView::setEditable(bool editable)
{
    if (editable == editable_) {
        return;
    }
    editable_ = editable;
    if (!editable) {
        endEditing(true);
    }
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) {
        return false;
    }
    return View::becomeFirstResponder();
}

void TextView::didBecomeFirstResponder()
{
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textViewDidBeginEditing(*this);
    }
}

bool TextView::shouldResignFirstResponder()
{
    auto d = delegate();
    return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didResignFirstResponder()
{
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textViewDidEndEditing(*this);
    }
}

bool TextView::replace(TextRange range, const std::string& replacement)
{
    if (range.location > text_.size() || range.length > text_.size() - range.location) {
        return false;
    }
    if (auto d = delegate(); d && !d->textViewShouldChangeText(*this, range, replacement)) {
        return false;
    }
    std::string updated = text_;
    updated.replace(range.location, range.length, replacement);
    setText(std::move(updated));
    if (auto d = delegate()) {
        d->textViewDidChange(*this);
    }
    return true;
}

void TextView::insertText(const std::string& text)
{
    if (!isFirstResponder() || text.empty()) {
        return;
    }
    replace({text_.size(), 0}, text);
}

void TextView::deleteBackward()
{
    if (!isFirstResponder() || text_.empty()) {
        return;
    }
    const auto start = lastCharacterStart(text_);
    replace({start, text_.size() - start}, "");
}

void TextView::pressReturn()
{
    insertText("\n");
}

// A text view handles its touches itself; they do not travel up the responder chain.
void TextView::touchesBegan(const Touches&, const Event&)
{
    touchStarted_ = true;
}

void TextView::touchesMoved(const Touches&, const Event&) {}

void TextView::touchesEnded(const Touches& touches, const Event&)
{
    const bool started = std::exchange(touchStarted_, false);
    if (started && editable_ && !touches.empty() &&
        bounds().contains(touches.front()->locationInView(this))) {
        becomeFirstResponder();
    }
}

void TextView::touchesCancelled(const Touches&, const Event&)
{
    touchStarted_ = false;
}

void TextView::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    if (text_.empty()) {
        return;
    }
    const graphics::TextLayout layout(text_, style_);
    layout.draw(context, textRect(layout));
}

graphics::Rect TextView::textRect(const graphics::TextLayout& layout) const
{
    const auto b = bounds();
    const auto inset = textContainerInset;
    const double width = std::max(0.0, b.width() - inset.left - inset.right);
    // TextLayout centres vertically; a rectangle of the text's own height keeps it at the top.
    return {b.minX() + inset.left, b.minY() + inset.top, width, layout.measure(width).height};
}

std::optional<graphics::Rect> TextView::drawingBounds() const
{
    if (text_.empty()) {
        return graphics::Rect{};
    }
    const graphics::TextLayout layout(text_, style_);
    return layout.paintedRect(textRect(layout));
}

} // namespace ui
