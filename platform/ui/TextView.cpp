/*
 * Implements the multi-line text view on top of EditableTextView<View>. The constructor sets a
 * 12-point system font with word wrapping and clips drawing to the bounds. The editing hooks that
 * the base calls (should/did begin, end and change) go to the delegate when one is still alive,
 * and allow everything when none is. Touches become pointer press, drag and release calls, with
 * locations in this view's coordinates. Drawing lays out the editor's text once: drawEditing runs
 * first, then the text is drawn into a top-aligned rectangle inside textContainerInset.
 */
#include "platform/ui/TextView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

std::shared_ptr<TextView> TextView::create(graphics::Rect frame)
{
    return std::make_shared<TextView>(frame);
}

TextView::TextView(graphics::Rect frame) : EditableTextView<View>(frame)
{
    style_.font = graphics::Font::systemFont(12);
    style_.numberOfLines = 0;
    style_.lineBreakMode = graphics::LineBreakMode::byWordWrapping;
    setClipsToBounds(true);
}

void TextView::setText(std::string text)
{
    resetText(std::move(text));
}

void TextView::setEditable(bool editable)
{
    // Repeating the current value returns early, so it never ends editing a second time.
    if (editable == editable_) {
        return;
    }
    editable_ = editable;
    if (!editable) {
        // Forced, so the first responder in this view or below it resigns even if
        // shouldResignFirstResponder would refuse.
        endEditing(true);
    }
}

bool TextView::shouldBeginEditing()
{
    auto d = delegate();
    // The delegate is held weakly, so a released delegate counts as none and editing is allowed.
    return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::didBeginEditing()
{
    if (auto d = delegate()) {
        d->textViewDidBeginEditing(*this);
    }
}

bool TextView::shouldEndEditing()
{
    auto d = delegate();
    return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didEndEditing()
{
    if (auto d = delegate()) {
        d->textViewDidEndEditing(*this);
    }
}

bool TextView::shouldChangeText(TextRange range, const std::string& replacement)
{
    auto d = delegate();
    return !d || d->textViewShouldChangeText(*this, range, replacement);
}

void TextView::textDidChange()
{
    if (auto d = delegate()) {
        d->textViewDidChange(*this);
    }
}

void TextView::returnPressed()
{
    // Going through insertText puts the line break through shouldChangeText, like any typed text.
    insertText("\n");
}

// A text view handles its touches itself; they do not travel up the responder chain.
void TextView::touchesBegan(const Touches& touches, const Event&)
{
    // Set even for an empty touch list, so the matching touchesEnded or touchesMoved knows this
    // view saw the begin.
    touchStarted_ = true;
    if (!touches.empty()) {
        pointerPressed(touches.front()->locationInView(this));
    }
}

void TextView::touchesMoved(const Touches& touches, const Event&)
{
    // Moves with no begin on this view, or after a cancel, are ignored.
    if (touchStarted_ && !touches.empty()) {
        pointerDragged(touches.front()->locationInView(this));
    }
}

void TextView::touchesEnded(const Touches& touches, const Event&)
{
    // The flag is cleared before anything else, so a second ended without a new begin releases
    // nothing.
    const bool started = std::exchange(touchStarted_, false);
    if (!started || touches.empty()) {
        return;
    }
    const auto point = touches.front()->locationInView(this);
    // Only an editable view released inside its bounds passes true; a drag that ends outside
    // passes false.
    pointerReleased(point, editable_ && bounds().contains(point));
}

void TextView::touchesCancelled(const Touches&, const Event&)
{
    // A cancelled touch drops the gesture without any release call.
    touchStarted_ = false;
}

void TextView::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    // One layout serves both the rectangle and the drawing.
    const auto layout = editingLayout();
    const auto rect = textRect(layout);
    drawEditing(context, layout, rect);
    // An empty text draws nothing of its own; whatever drawEditing drew still shows.
    if (!layout.text().empty()) {
        layout.draw(context, rect);
    }
}

graphics::Rect TextView::textRect(const graphics::TextLayout& layout) const
{
    const auto b = bounds();
    const auto inset = textContainerInset;
    // A view narrower than its left and right insets together gets width 0, not a negative width.
    const double width = std::max(0.0, b.width() - inset.left - inset.right);
    // TextLayout centres vertically; a rectangle of the text's own height keeps it at the top. An empty
    // text still has the height of a line, where the caret stands.
    const auto& text = layout.text().empty() ? graphics::TextLayout(" ", layout.style()) : layout;
    return {b.minX() + inset.left, b.minY() + inset.top, width, text.measure(width).height};
}

std::optional<graphics::Rect> TextView::drawingBounds() const
{
    const auto layout = editingLayout();
    const auto rect = textRect(layout);
    // With no text, only the editing bounds count; otherwise they are united with the painted text
    // rectangle.
    const auto editing = editingBounds(layout, rect);
    if (layout.text().empty()) {
        return editing;
    }
    return layout.paintedRect(rect).united(editing);
}

} // namespace ui
