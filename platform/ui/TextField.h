#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/EditableTextView.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TextField;

// Optional callbacks of a text field; the defaults allow everything and do nothing.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::string&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { none, line, bezel, roundedRect };

/*
 * One line of editable text. A tap makes it first responder (editing begins) with the caret where it
 * landed; typed text replaces the selection at the caret after the delegate allowed the change; Return
 * asks the delegate whether to return and, when it agrees, sends editing-did-end-on-exit, which resigns
 * the field when someone listens to it. Editing ends when the field resigns: on request, through
 * `endEditing`, or when another view takes the keyboard. A text wider than the field scrolls so that
 * the caret stays in view.
 */
class TextField : public EditableTextView<Control> {
public:
    static std::shared_ptr<TextField> create(graphics::Rect frame = {});
    explicit TextField(graphics::Rect frame = {});
    std::string className() const override { return "TextField"; }

    // Absent until something is set or typed.
    std::optional<std::string> text() const;
    void setText(std::optional<std::string> text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override { return isEnabled(); }

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    graphics::Size intrinsicContentSize() const override;
    std::optional<graphics::Rect> drawingBounds() const override;

protected:
    bool isMultiline() const override { return false; }
    graphics::Rect textRect(const graphics::TextLayout& layout) const override;
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
    bool shouldChangeText(TextRange range, const std::string& replacement) override;
    void textDidChange() override;
    void returnPressed() override;
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    // The text or the placeholder, as drawn; none when both are empty.
    std::optional<graphics::TextLayout> shownText() const;
    // The area inside the border that the text scrolls in.
    graphics::Rect visibleTextArea() const;

    bool hasText_ = false;
    std::optional<std::string> placeholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::none;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

} // namespace ui
