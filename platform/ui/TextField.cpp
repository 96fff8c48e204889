/*
 * A one-line text field built on EditableTextView<Control>, which does the editing itself. This
 * file answers that base's hooks by asking the optional delegate (no delegate allows everything)
 * and sending control events. It passes touches on to the pointer handlers and draws the border,
 * the text or the placeholder. When the field is editing and the line is wider than the field,
 * textRect shifts the whole line left so the caret stays inside. draw and drawingBounds build the
 * same layout and rect, and both clip when the line is shifted. hasText_ tells a text that was
 * never set apart from an empty one.
 */
#include "platform/ui/TextField.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double horizontalInset = 7;
// Room kept beside a scrolled caret.
constexpr double caretMargin = 2;
const graphics::Color placeholderColor = graphics::Color::rgb(0.24, 0.24, 0.26, 0.3);

} // namespace

std::shared_ptr<TextField> TextField::create(graphics::Rect frame)
{
    return std::make_shared<TextField>(frame);
}

TextField::TextField(graphics::Rect frame) : EditableTextView<Control>(frame)
{
    style_.font = graphics::Font::systemFont(17);
    style_.alignment = graphics::TextAlignment::natural;
    style_.lineBreakMode = graphics::LineBreakMode::byClipping;
}

std::optional<std::string> TextField::text() const
{
    // Set but empty gives "", never set gives nullopt.
    return hasText_ ? std::optional(editor_.text()) : std::nullopt;
}

void TextField::setText(std::optional<std::string> text)
{
    hasText_ = text.has_value();
    // An absent text is kept as "" in the editor; hasText_ alone remembers the difference.
    resetText(std::move(text).value_or(""));
}

void TextField::setPlaceholder(std::optional<std::string> placeholder)
{
    // An equal placeholder skips the redraw.
    if (placeholder == placeholder_) {
        return;
    }
    placeholder_ = std::move(placeholder);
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

bool TextField::shouldBeginEditing()
{
    auto d = delegate();
    // Without a delegate, editing may begin.
    return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::didBeginEditing()
{
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
    // The delegate hears of it before the control's targets do.
    sendActions(ControlEvent::editingDidBegin);
}

bool TextField::shouldEndEditing()
{
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didEndEditing()
{
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
    sendActions(ControlEvent::editingDidEnd);
}

bool TextField::shouldChangeText(TextRange range, const std::string& replacement)
{
    auto d = delegate();
    return !d || d->textFieldShouldChangeCharacters(*this, range, replacement);
}

void TextField::textDidChange()
{
    // Any edit marks the text as present, even one that empties it, so text() then returns ""
    // rather than nullopt.
    hasText_ = true;
    sendActions(ControlEvent::editingChanged);
}

void TextField::returnPressed()
{
    // Holds a strong reference so the field stays alive while the delegate and targets run, even
    // if they drop their own references to it.
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) {
        return;
    }
    // Return only resigns the field when something listens for editing-did-end-on-exit; otherwise
    // editing goes on.
    if (hasTargets(ControlEvent::editingDidEndOnExit)) {
        sendActions(ControlEvent::editingDidEndOnExit);
        resignFirstResponder();
    }
}

void TextField::touchesBegan(const Touches& touches, const Event& event)
{
    Control::touchesBegan(touches, event);
    if (!touches.empty()) {
        pointerPressed(touches.front()->locationInView(this));
    }
}

void TextField::touchesMoved(const Touches& touches, const Event& event)
{
    Control::touchesMoved(touches, event);
    if (!touches.empty()) {
        pointerDragged(touches.front()->locationInView(this));
    }
}

void TextField::touchesEnded(const Touches& touches, const Event& event)
{
    // Read before the base call so it reflects the touch that is ending.
    const bool inside = isTracking() && touchIsInside(touches);
    Control::touchesEnded(touches, event);
    if (!touches.empty()) {
        pointerReleased(touches.front()->locationInView(this), inside);
    }
}

graphics::Size TextField::intrinsicContentSize() const
{
    const std::string shown = editor_.displayedText();
    const std::string sample = !shown.empty() ? shown : placeholder_.value_or("");
    // A single space is measured when nothing is shown, so the height is still one line; the width
    // then counts as 0, giving 14 for an empty field.
    const auto measured = graphics::TextLayout(sample.empty() ? std::string(" ") : sample, style_).measure();
    return {(sample.empty() ? 0 : measured.width) + 2 * horizontalInset, measured.height + 4};
}

graphics::Rect TextField::visibleTextArea() const
{
    // Insets the sides by 7 points and leaves the height whole.
    return bounds().insetBy(horizontalInset, 0);
}

graphics::Rect TextField::textRect(const graphics::TextLayout& layout) const
{
    const auto area = visibleTextArea();
    if (!isFirstResponder()) {
        return area;
    }
    const double width = layout.measure().width;
    // A line that fits with room for the caret is not shifted.
    if (width + caretMargin <= area.width()) {
        return area;
    }
    // The whole line, moved left just as far as keeps the caret inside the field.
    const graphics::Rect line{area.minX(), area.minY(), width + caretMargin, area.height()};
    // The caret index is clamped to the laid-out text, which may be the placeholder rather than
    // the edited text.
    const auto caret = layout.caretRect(std::min(editor_.displayedCaret(), layout.text().size()), line);
    // With the area ending at 100 and the caret at 130 in the line, the offset is 130 + 2 − 100 =
    // 32, which moves the caret to 98.
    const double offset = std::max(0.0, caret.minX() + caretMargin - area.maxX());
    return line.offsetBy(-offset, 0);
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
    auto text = shownText();
    // When nothing is shown, the empty editing layout still places the caret.
    const auto layout = text ? *text : editingLayout();
    const auto rect = textRect(layout);
    graphics::GraphicsContext::SavedState saved(context);
    // Only a shifted line is clipped, and the clip is widened by the caret margin so a caret at
    // the edge is not cut off.
    if (rect != visibleTextArea()) {
        context.clipToRect(visibleTextArea().insetBy(-caretMargin, 0));
    }
    // drawEditing runs before the text is drawn, so the text lies over what it paints.
    drawEditing(context, layout, rect);
    if (text) {
        text->draw(context, rect);
    }
}

std::optional<graphics::TextLayout> TextField::shownText() const
{
    if (const auto shown = editor_.displayedText(); !shown.empty()) {
        // Marked text counts, so text being composed shows instead of the placeholder.
        return editingLayout();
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
    const auto layout = text ? *text : editingLayout();
    const auto rect = textRect(layout);
    // Uses the same layout, rect and clip as draw, so these bounds match what draw paints.
    auto painted = editingBounds(layout, rect);
    if (text) {
        painted = painted.united(text->paintedRect(rect));
    }
    if (rect != visibleTextArea()) {
        painted = painted.intersection(visibleTextArea().insetBy(-caretMargin, 0));
    }
    // The result is never smaller than the field's own bounds.
    return b.united(painted);
}

} // namespace ui
