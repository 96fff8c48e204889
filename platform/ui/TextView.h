#pragma once

#include "platform/ui/EditableTextView.h"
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
 * a tap makes it first responder with the caret where it landed; typed text replaces the selection at
 * the caret after the delegate allowed the change, and Return inserts a line break the same way (so a
 * delegate can refuse it).
 */
class TextView : public EditableTextView<View> {
public:
    static constexpr graphics::EdgeInsets textContainerInset{8, 5, 8, 5};

    static std::shared_ptr<TextView> create(graphics::Rect frame = {});
    explicit TextView(graphics::Rect frame = {});
    std::string className() const override { return "TextView"; }

    const std::string& text() const { return editor_.text(); }
    void setText(std::string text);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool canBecomeFirstResponder() const override { return editable_; }

    bool handlesOwnTaps() const override { return editable_; }
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;
    std::optional<graphics::Rect> drawingBounds() const override;

protected:
    bool isMultiline() const override { return true; }
    // At the top, inside the container inset.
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
    bool editable_ = true;
    bool touchStarted_ = false;
    std::weak_ptr<TextViewDelegate> delegate_;
};

} // namespace ui
