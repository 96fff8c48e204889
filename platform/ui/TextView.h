#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class TextView;

// Optional callbacks of a text view; the defaults allow everything and do nothing.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeText(TextView&, TextRange, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

/*
 * Multi-line text, top-aligned inside a small inset. Always has a text (empty at least). When editable,
 * a tap makes it first responder; typed text is appended at the end after the delegate allowed the
 * change, and Return inserts a line break the same way (so a delegate can refuse it).
 */
class TextView : public View, public TextInput {
public:
    static constexpr graphics::EdgeInsets textContainerInset{8, 5, 8, 5};

    static std::shared_ptr<TextView> create(graphics::Rect frame = {});
    explicit TextView(graphics::Rect frame = {});
    std::string className() const override { return "TextView"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const graphics::Font& font() const { return style_.font; }
    void setFont(graphics::Font font);
    graphics::Color textColor() const { return style_.color; }
    void setTextColor(graphics::Color color);
    graphics::TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(graphics::TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override;

    bool handlesOwnTaps() const override { return editable_; }
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;
    std::optional<graphics::Rect> drawingBounds() const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool shouldResignFirstResponder() override;
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    bool replace(TextRange range, const std::string& replacement);

    // Where the text goes: at the top, inside the container inset.
    graphics::Rect textRect(const graphics::TextLayout& layout) const;

    std::string text_;
    graphics::TextStyle style_;
    bool editable_ = true;
    bool touchStarted_ = false;
    std::weak_ptr<TextViewDelegate> delegate_;
};

} // namespace ui
