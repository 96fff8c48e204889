#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TextField;

// Byte offsets into a UTF-8 text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
};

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
 * One line of editable text. A tap makes it first responder (editing begins); typed text is appended
 * at the end after the delegate allowed the change; Return asks the delegate whether to return and,
 * when it agrees, sends editing-did-end-on-exit, which resigns the field when someone listens to it.
 * Editing ends when the field resigns: on request, through `endEditing`, or when another view takes
 * the keyboard.
 */
class TextField : public Control, public TextInput {
public:
    static std::shared_ptr<TextField> create(graphics::Rect frame = {});
    explicit TextField(graphics::Rect frame = {});
    std::string className() const override { return "TextField"; }

    // Absent until something is set or typed.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder);
    const graphics::Font& font() const { return style_.font; }
    void setFont(graphics::Font font);
    graphics::Color textColor() const { return style_.color; }
    void setTextColor(graphics::Color color);
    graphics::TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(graphics::TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override;

    void touchesEnded(const Touches& touches, const Event& event) override;
    graphics::Size intrinsicContentSize() const override;
    std::optional<graphics::Rect> drawingBounds() const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool shouldResignFirstResponder() override;
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    bool replace(TextRange range, const std::string& replacement);
    // The text or the placeholder, as drawn; none when both are empty.
    std::optional<graphics::TextLayout> shownText() const;

    std::optional<std::string> text_;
    std::optional<std::string> placeholder_;
    graphics::TextStyle style_;
    TextBorderStyle borderStyle_ = TextBorderStyle::none;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

// Where the last UTF-8 character of `text` starts (0 for an empty text).
std::size_t lastCharacterStart(const std::string& text);

} // namespace ui
