#include "platform/ui/TextEditor.h"

#include "platform/graphics/GraphemeBoundaries.h"

#include <algorithm>

namespace ui {

TextEditor::TextEditor(std::string text)
{
    setText(std::move(text));
}

void TextEditor::setText(std::string text)
{
    text_ = std::move(text);
    boundaries_ = graphics::graphemeBoundaries(text_);
    caret_ = anchor_ = text_.size();
}

TextRange TextEditor::selection() const
{
    const auto start = std::min(caret_, anchor_);
    return {start, std::max(caret_, anchor_) - start};
}

std::string TextEditor::selectedText() const
{
    const auto range = selection();
    return text_.substr(range.location, range.length);
}

std::size_t TextEditor::boundaryAtOrBefore(std::size_t offset) const
{
    return *std::prev(std::upper_bound(boundaries_.begin(), boundaries_.end(), offset));
}

std::size_t TextEditor::boundaryBefore(std::size_t offset) const
{
    const auto at = std::lower_bound(boundaries_.begin(), boundaries_.end(), offset);
    return at == boundaries_.begin() ? 0 : *std::prev(at);
}

std::size_t TextEditor::boundaryAfter(std::size_t offset) const
{
    const auto at = std::upper_bound(boundaries_.begin(), boundaries_.end(), offset);
    return at == boundaries_.end() ? text_.size() : *at;
}

void TextEditor::moveCaret(std::size_t offset, Extend extend)
{
    caret_ = boundaryAtOrBefore(offset);
    if (extend == Extend::no) {
        anchor_ = caret_;
    }
}

void TextEditor::select(std::size_t anchor, std::size_t caret)
{
    anchor_ = boundaryAtOrBefore(anchor);
    caret_ = boundaryAtOrBefore(caret);
}

void TextEditor::selectAll()
{
    select(0, text_.size());
}

void TextEditor::moveLeft(Extend extend)
{
    if (extend == Extend::no && hasSelection()) {
        moveCaret(selection().location);
    } else {
        moveCaret(boundaryBefore(caret_), extend);
    }
}

void TextEditor::moveRight(Extend extend)
{
    if (extend == Extend::no && hasSelection()) {
        moveCaret(selection().end());
    } else {
        moveCaret(boundaryAfter(caret_), extend);
    }
}

void TextEditor::moveToLineStart(Extend extend)
{
    const auto lineBreak = caret_ == 0 ? std::string::npos : text_.rfind('\n', caret_ - 1);
    moveCaret(lineBreak == std::string::npos ? 0 : lineBreak + 1, extend);
}

void TextEditor::moveToLineEnd(Extend extend)
{
    moveCaret(std::min(text_.find('\n', caret_), text_.size()), extend);
}

TextEdit TextEditor::insertion(std::string text) const
{
    return {selection(), std::move(text)};
}

std::optional<TextEdit> TextEditor::backwardDeletion() const
{
    if (hasSelection()) {
        return TextEdit{selection(), {}};
    }
    if (caret_ == 0) {
        return std::nullopt;
    }
    const auto start = boundaryBefore(caret_);
    return TextEdit{{start, caret_ - start}, {}};
}

std::optional<TextEdit> TextEditor::forwardDeletion() const
{
    if (hasSelection()) {
        return TextEdit{selection(), {}};
    }
    if (caret_ == text_.size()) {
        return std::nullopt;
    }
    return TextEdit{{caret_, boundaryAfter(caret_) - caret_}, {}};
}

bool TextEditor::apply(const TextEdit& edit)
{
    if (edit.range.location > text_.size() || edit.range.length > text_.size() - edit.range.location) {
        return false;
    }
    std::string updated = text_;
    updated.replace(edit.range.location, edit.range.length, edit.replacement);
    setText(std::move(updated));
    // An insertion that joins the character after it (a combining mark's base) leaves the caret after both.
    const auto end = edit.range.location + edit.replacement.size();
    caret_ = anchor_ = *std::lower_bound(boundaries_.begin(), boundaries_.end(), end);
    markedText_.clear();
    return true;
}

std::string TextEditor::displayedText() const
{
    if (markedText_.empty()) {
        return text_;
    }
    std::string shown = text_;
    shown.insert(caret_, markedText_);
    return shown;
}

} // namespace ui
