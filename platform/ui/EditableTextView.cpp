/*
 * Implements the editing shared by text fields and text views on top of a `TextEditor`. Key
 * presses, pasted or composed text and pointer gestures become caret moves or `TextEdit`s. Every
 * text change goes through `replace`, which checks the range, asks `shouldChangeText`, applies the
 * edit and calls `textDidChange`. `caretMoved` follows caret and text changes: it shows the caret,
 * stamps the activity time and starts a fresh blink chain on the main queue. Bumping
 * `blinkGeneration_` makes older chains stop at their next tick.
 */
#include "platform/ui/EditableTextView.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

constexpr double caretWidth = 2;

// Reads the current main queue's clock; `caretMoved` and the blink callback compare these
// readings.
double now()
{
    return dispatch::MainQueue::currentShared()->now();
}

// Pasted text's line breaks as the editor knows them ("\n"); in a single line they become blanks.
std::string withLineBreaks(const std::string& text, bool multiline)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CRLF pair becomes one break: the CR is skipped and the following LF is converted. For
        // example, "a\r\nb" gives "a\nb" when multiline and "a b" in a single line; a lone CR
        // counts as a break too.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        const bool lineBreak = text[i] == '\r' || text[i] == '\n';
        result += lineBreak ? (multiline ? '\n' : ' ') : text[i];
    }
    return result;
}

} // namespace

template <class Base> EditableTextView<Base>::EditableTextView(graphics::Rect frame) : Base(frame) {}

template <class Base> void EditableTextView<Base>::setFont(graphics::Font font)
{
    if (font == style_.font) {
        return;
    }
    style_.font = std::move(font);
    // A new font changes the measured size, so the intrinsic size is invalidated; colour and
    // alignment only need a redraw.
    this->invalidateIntrinsicContentSize();
    this->setNeedsDisplay();
}

template <class Base> void EditableTextView<Base>::setTextColor(graphics::Color color)
{
    if (color == style_.color) {
        return;
    }
    style_.color = color;
    this->setNeedsDisplay();
}

template <class Base> void EditableTextView<Base>::setTextAlignment(graphics::TextAlignment alignment)
{
    if (alignment == style_.alignment) {
        return;
    }
    style_.alignment = alignment;
    this->setNeedsDisplay();
}

template <class Base> bool EditableTextView<Base>::caretShown() const
{
    // The caret is hidden while a selection is shown.
    return this->isFirstResponder() && caretVisible_ && !editor_.hasSelection();
}

template <class Base> bool EditableTextView<Base>::becomeFirstResponder()
{
    if (this->isFirstResponder()) {
        return true;
    }
    // The delegate is asked only when the view can take focus, and not at all when it is already
    // first responder.
    if (!this->canBecomeFirstResponder() || !shouldBeginEditing()) {
        return false;
    }
    return Base::becomeFirstResponder();
}

template <class Base> void EditableTextView<Base>::didBecomeFirstResponder()
{
    // Editing always starts with the caret at the end of the text; `pointerReleased` then moves it
    // to the released point.
    editor_.moveCaret(editor_.text().size());
    caretMoved();
    didBeginEditing();
}

template <class Base> bool EditableTextView<Base>::shouldResignFirstResponder()
{
    return shouldEndEditing();
}

template <class Base> void EditableTextView<Base>::didResignFirstResponder()
{
    // Drops any composition and re-places the caret at its own offset without extending.
    editor_.setMarkedText({});
    editor_.moveCaret(editor_.caret());
    // Invalidates the pending blink tick; `caretMoved` is not called, so no new chain starts.
    ++blinkGeneration_;
    this->invalidateIntrinsicContentSize();
    this->setNeedsDisplay();
    didEndEditing();
}

template <class Base> void EditableTextView<Base>::resetText(std::string text)
{
    // Unchanged text is ignored; otherwise the text is replaced without asking the delegate and
    // without calling `textDidChange`.
    if (text == editor_.text()) {
        return;
    }
    editor_.setText(std::move(text));
    this->invalidateIntrinsicContentSize();
    this->setNeedsDisplay();
}

template <class Base> bool EditableTextView<Base>::replace(const TextEdit& edit)
{
    const auto size = editor_.text().size();
    // The length is compared with size - location so the sum cannot overflow, and location is
    // checked first so that subtraction cannot wrap. With size 5, range {3,2} passes and {3,3}
    // fails.
    if (edit.range.location > size || edit.range.length > size - edit.range.location) {
        return false;
    }
    if (!shouldChangeText(edit.range, edit.replacement)) {
        return false;
    }
    editor_.apply(edit);
    this->invalidateIntrinsicContentSize();
    caretMoved();
    textDidChange();
    return true;
}

template <class Base> void EditableTextView<Base>::insertText(const std::string& text)
{
    if (!this->isFirstResponder() || text.empty()) {
        return;
    }
    // Committing text ends the composition first; the editor then builds the edit that inserts the
    // normalised text.
    editor_.setMarkedText({});
    replace(editor_.insertion(withLineBreaks(text, isMultiline())));
}

template <class Base> void EditableTextView<Base>::setMarkedText(const std::string& text)
{
    if (!this->isFirstResponder() || text == editor_.markedText()) {
        return;
    }
    // Marked text is only shown, so the delegate is not asked and `textDidChange` is not called;
    // the caret still restarts blinking.
    editor_.setMarkedText(withLineBreaks(text, isMultiline()));
    this->invalidateIntrinsicContentSize();
    caretMoved();
}

template <class Base> void EditableTextView<Base>::pressKey(KeyPress press)
{
    if (!this->isFirstResponder()) {
        return;
    }
    const auto extend = press.shift ? TextEditor::Extend::yes : TextEditor::Extend::no;
    // Ctrl with the arrows, Backspace and Delete goes by words; with Home and End, to the text's ends.
    const auto unit = press.control ? TextEditor::Unit::word : TextEditor::Unit::character;
    switch (press.key) {
    // Returns rather than breaking, so Enter does not restart the blink.
    case Key::enter:
        returnPressed();
        return;
    case Key::backspace:
        // These cases return because `replace` already calls `caretMoved` when it applies an edit;
        // a refused edit leaves the caret as it was.
        if (auto edit = editor_.backwardDeletion(unit)) {
            replace(*edit);
        }
        return;
    case Key::deleteForward:
        if (auto edit = editor_.forwardDeletion(unit)) {
            replace(*edit);
        }
        return;
    case Key::left:
        editor_.moveLeft(extend, unit);
        break;
    case Key::right:
        editor_.moveRight(extend, unit);
        break;
    case Key::up:
        moveVertically(-1, extend);
        break;
    case Key::down:
        moveVertically(1, extend);
        break;
    case Key::home:
        if (press.control) {
            editor_.moveCaret(0, extend);
        } else {
            editor_.moveToLineStart(extend);
        }
        break;
    case Key::end:
        if (press.control) {
            editor_.moveCaret(editor_.text().size(), extend);
        } else {
            editor_.moveToLineEnd(extend);
        }
        break;
    case Key::a:
        // Without Ctrl the key does nothing here.
        if (!press.control) {
            return;
        }
        editor_.selectAll();
        break;
    case Key::c:
    case Key::v:
    case Key::x:
        // Copy, paste and cut go through the window, which holds the clipboard.
        return;
    }
    // Reached only by the caret-moving keys and Ctrl+A.
    caretMoved();
}

template <class Base> std::optional<std::string> EditableTextView<Base>::copy()
{
    if (!this->isFirstResponder() || !editor_.hasSelection()) {
        return std::nullopt;
    }
    return editor_.selectedText();
}

template <class Base> std::optional<std::string> EditableTextView<Base>::cut()
{
    auto text = copy();
    // Cut is a copy followed by replacing the selection with nothing. If the delegate refuses, no
    // text is returned.
    if (!text || !replace({editor_.selection(), {}})) {
        return std::nullopt;
    }
    return text;
}

template <class Base> graphics::TextLayout EditableTextView<Base>::editingLayout() const
{
    return {editor_.displayedText(), style_};
}

template <class Base>
void EditableTextView<Base>::drawEditing(graphics::GraphicsContext& context,
                                         const graphics::TextLayout& layout, graphics::Rect rect) const
{
    if (!this->isFirstResponder()) {
        return;
    }
    const auto tint = this->tintColor();
    const auto marked = editor_.markedText().size();
    // Offsets after the caret move right by the composed text, which is shown there.
    auto shown = [&](std::size_t offset) { return offset >= editor_.caret() ? offset + marked : offset; };
    if (editor_.hasSelection()) {
        context.setFillColor(tint.withAlpha(0.25));
        const auto range = editor_.selection();
        for (const auto& area : layout.rangeRects(shown(range.location), shown(range.end()), rect)) {
            context.fillRect(area);
        }
    }
    if (marked > 0) {
        context.setFillColor(style_.color);
        // The composed text sits at the caret in the displayed text, so its range starts there. A
        // one-point line is filled along the bottom of each of its rects.
        for (const auto& area : layout.rangeRects(editor_.caret(), editor_.caret() + marked, rect)) {
            context.fillRect({area.minX(), area.maxY() - 1, area.width(), 1});
        }
    }
    if (caretShown()) {
        const auto caret = layout.caretRect(editor_.displayedCaret(), rect);
        context.setFillColor(tint);
        // A 2-point bar centred on the caret's x.
        context.fillRect({caret.minX() - caretWidth / 2, caret.minY(), caretWidth, caret.height()});
    }
}

template <class Base>
graphics::Rect EditableTextView<Base>::editingBounds(const graphics::TextLayout& layout,
                                                     graphics::Rect rect) const
{
    if (!this->isFirstResponder()) {
        return {};
    }
    const auto caret = layout.caretRect(editor_.displayedCaret(), rect);
    // Starts from twice the caret width around the caret, a margin wider than the drawn bar, then
    // adds every rect of the laid-out text.
    graphics::Rect painted{caret.minX() - caretWidth, caret.minY(), 2 * caretWidth, caret.height()};
    for (const auto& area : layout.rangeRects(0, layout.text().size(), rect)) {
        painted = painted.united(area);
    }
    return painted;
}

template <class Base> std::size_t EditableTextView<Base>::indexAt(graphics::Point point) const
{
    // Lays out the committed text without the marked text, so the index is an offset into
    // `editor_.text()`.
    const graphics::TextLayout layout(editor_.text(), style_);
    return layout.indexAt(point, textRect(layout));
}

template <class Base> void EditableTextView<Base>::moveVertically(int lines, TextEditor::Extend extend)
{
    const auto& text = editor_.text();
    if (!isMultiline()) {
        // In a single line, up goes to the start of the text and down to its end.
        editor_.moveCaret(lines < 0 ? 0 : text.size(), extend);
        return;
    }
    const graphics::TextLayout layout(text, style_);
    const auto rect = textRect(layout);
    const auto caret = layout.caretRect(editor_.caret(), rect);
    // Probes one point beyond the caret line's top or bottom at the caret's x, so the index lands
    // on the adjacent line. Past the first or last line the caret goes to the text's start or end.
    const double y = lines < 0 ? caret.minY() - 1 : caret.maxY() + 1;
    if (y < layout.caretRect(0, rect).minY()) {
        editor_.moveCaret(0, extend);
    } else if (y > layout.caretRect(text.size(), rect).maxY()) {
        editor_.moveCaret(text.size(), extend);
    } else {
        editor_.moveCaret(layout.indexAt({caret.minX(), y}, rect), extend);
    }
}

template <class Base> void EditableTextView<Base>::pointerPressed(graphics::Point point)
{
    // A drag selects only if the view was already editing at the press; otherwise the release
    // decides.
    dragging_ = this->isFirstResponder();
    if (dragging_) {
        editor_.setMarkedText({});
        editor_.moveCaret(indexAt(point));
        caretMoved();
    }
}

template <class Base> void EditableTextView<Base>::pointerDragged(graphics::Point point)
{
    if (dragging_ && this->isFirstResponder()) {
        editor_.moveCaret(indexAt(point), TextEditor::Extend::yes);
        caretMoved();
    }
}

template <class Base> void EditableTextView<Base>::pointerReleased(graphics::Point point, bool inside)
{
    // `std::exchange` clears the drag flag in every case. A release that ends a drag, lands
    // outside, or happens while already editing does nothing more.
    if (std::exchange(dragging_, false) || !inside || this->isFirstResponder()) {
        return;
    }
    // Becoming first responder puts the caret at the end; it is then moved to the released point.
    if (becomeFirstResponder()) {
        editor_.moveCaret(indexAt(point));
        caretMoved();
    }
}

template <class Base> void EditableTextView<Base>::caretMoved()
{
    caretVisible_ = true;
    lastActivity_ = now();
    this->setNeedsDisplay();
    // The new generation makes any tick already scheduled return without acting.
    ++blinkGeneration_;
    if (this->isFirstResponder()) {
        // Outside editing no chain is started, and the caret stays marked visible.
        scheduleBlink();
    }
}

template <class Base> void EditableTextView<Base>::scheduleBlink()
{
    // Captured weakly so a pending tick does not keep the view alive.
    std::weak_ptr<View> weak = this->weak_from_this();
    const auto generation = blinkGeneration_;
    dispatch::MainQueue::currentShared()->asyncAfter(blinkInterval, [weak, generation] {
        const auto view = weak.lock();
        // The tick recovers this class from the `View` pointer; a destroyed view gives null and
        // the tick ends.
        auto* self = dynamic_cast<EditableTextView*>(view.get());
        if (!self || self->blinkGeneration_ != generation || !self->isFirstResponder()) {
            return;
        }
        // After `blinkTimeout` seconds idle (with a small tolerance for clock rounding) the caret
        // is left shown and the chain ends until the next `caretMoved`. Example: typing at 0 gives
        // ticks at 0.5, 1.0 and so on, and the tick at 10.0 stops.
        if (now() - self->lastActivity_ >= blinkTimeout - 1e-9) {
            if (!self->caretVisible_) {
                self->caretVisible_ = true;
                self->setNeedsDisplay();
            }
            return;
        }
        // Toggles the caret and schedules the next tick of the same generation.
        self->caretVisible_ = !self->caretVisible_;
        self->setNeedsDisplay();
        self->scheduleBlink();
    });
}

// The template's definitions live only in this file, so these two bases are the ones that can be
// used.
template class EditableTextView<View>;
template class EditableTextView<Control>;

} // namespace ui
