#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ui {

/*
 * What text fields and text views share: the text's look, the editor (text, caret, selection), the keys,
 * the pointer and the blinking caret. `Base` is the view class underneath (View or Control).
 *
 * Every change goes through `replace`, which asks `shouldChangeText` (the delegate) first and then tells
 * `textDidChange`. The caret blinks while the view is first responder, on a timer of the main queue that
 * redraws the view twice a second; like a desktop's caret it stops blinking, shown, when nothing has been
 * typed or moved for a while, so an idle window does no work.
 */
template <class Base> class EditableTextView : public Base, public TextInput {
public:
    static constexpr double blinkInterval = 0.5;
    static constexpr double blinkTimeout = 10;

    explicit EditableTextView(graphics::Rect frame);

    const graphics::Font& font() const { return style_.font; }
    void setFont(graphics::Font font);
    graphics::Color textColor() const { return style_.color; }
    void setTextColor(graphics::Color color);
    graphics::TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(graphics::TextAlignment alignment);

    // The caret and the selection, in bytes of the text.
    std::size_t caret() const { return editor_.caret(); }
    TextRange selectedRange() const { return editor_.selection(); }
    // Whether the caret is drawn now (it blinks while editing).
    bool caretShown() const;

    bool becomeFirstResponder() override;

    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text) override;
    void pressKey(KeyPress press) override;
    std::optional<std::string> copy() override;
    std::optional<std::string> cut() override;

protected:
    virtual bool isMultiline() const = 0;
    // Where the text (as laid out) is drawn, in bounds coordinates.
    virtual graphics::Rect textRect(const graphics::TextLayout& layout) const = 0;
    virtual bool shouldBeginEditing() = 0;
    virtual void didBeginEditing() = 0;
    virtual bool shouldEndEditing() = 0;
    virtual void didEndEditing() = 0;
    virtual bool shouldChangeText(TextRange range, const std::string& replacement) = 0;
    virtual void textDidChange() = 0;
    virtual void returnPressed() = 0;

    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool shouldResignFirstResponder() override;

    // Replaces the whole text without asking anyone, as a setter does.
    void resetText(std::string text);
    // Asks, changes, tells; false when refused or out of range.
    bool replace(const TextEdit& edit);

    // The text as shown while editing (with what an input method composes).
    graphics::TextLayout editingLayout() const;
    // The selection (or the composed text's underline) and the caret, for text laid out into `rect`.
    void drawEditing(graphics::GraphicsContext& context, const graphics::TextLayout& layout,
                     graphics::Rect rect) const;
    // Where `drawEditing` paints, empty when it paints nothing.
    graphics::Rect editingBounds(const graphics::TextLayout& layout, graphics::Rect rect) const;

    // The pointer, in bounds coordinates: a press places the caret, a drag selects, a release inside a
    // view that is not editing yet begins editing there.
    void pointerPressed(graphics::Point point);
    void pointerDragged(graphics::Point point);
    void pointerReleased(graphics::Point point, bool inside);

    graphics::TextStyle style_;
    TextEditor editor_;

private:
    std::size_t indexAt(graphics::Point point) const;
    void moveVertically(int lines, TextEditor::Extend extend);
    // The caret shows again and blinks from now on.
    void caretMoved();
    void scheduleBlink();

    bool dragging_ = false;
    bool caretVisible_ = true;
    double lastActivity_ = 0;
    std::uint64_t blinkGeneration_ = 0;
};

} // namespace ui
