/*
 * Keeps a UTF-8 text with a caret and an anchor, and moves both over the boundary tables from
 * graphics::textBoundaries, which setText rebuilds each time the text changes. Lookups are binary
 * searches over the sorted offset vectors for characters, word starts and word ends. Edits are
 * worked out as TextEdit values by const methods, so a caller can vet them first, and are made by
 * `apply`, which rebuilds the text through setText and then places the caret.
 */
#include "platform/ui/TextEditor.h"

#include <algorithm>

namespace ui {

TextEditor::TextEditor(std::string text)
{
    setText(std::move(text));
}

void TextEditor::setText(std::string text)
{
    text_ = std::move(text);
    boundaries_ = graphics::textBoundaries(text_);
    // Both go to the end, so a fresh text has no selection.
    caret_ = anchor_ = text_.size();
}

TextRange TextEditor::selection() const
{
    const auto start = std::min(caret_, anchor_);
    // Caret 2 and anchor 7 give {2, 5}, and so do caret 7 and anchor 2.
    return {start, std::max(caret_, anchor_) - start};
}

std::string TextEditor::selectedText() const
{
    const auto range = selection();
    return text_.substr(range.location, range.length);
}

std::size_t TextEditor::boundaryAtOrBefore(std::size_t offset) const
{
    const auto& characters = boundaries_.characters;
    // upper_bound finds the first boundary above offset and prev steps to the one at or below it:
    // with boundaries {0,1,4,5}, offset 3 gives 1. The first boundary must not be above any offset
    // asked for.
    return *std::prev(std::upper_bound(characters.begin(), characters.end(), offset));
}

std::size_t TextEditor::boundaryBefore(std::size_t offset, Unit unit) const
{
    const auto& stops = unit == Unit::word ? boundaries_.wordStarts : boundaries_.characters;
    const auto at = std::lower_bound(stops.begin(), stops.end(), offset);
    // Strictly before: with wordStarts {0,6}, offset 6 gives 0 and offset 8 gives 6; with nothing
    // before it, the result is 0.
    return at == stops.begin() ? 0 : *std::prev(at);
}

std::size_t TextEditor::boundaryAfter(std::size_t offset, Unit unit) const
{
    const auto& stops = unit == Unit::word ? boundaries_.wordEnds : boundaries_.characters;
    const auto at = std::upper_bound(stops.begin(), stops.end(), offset);
    // Strictly after; past the last stop, the result is the end of the text.
    return at == stops.end() ? text_.size() : *at;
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

void TextEditor::moveLeft(Extend extend, Unit unit)
{
    // Only character moves collapse a selection; a word move without Extend starts from the caret
    // and then collapses there through moveCaret.
    if (extend == Extend::no && hasSelection() && unit == Unit::character) {
        moveCaret(selection().location);
    } else {
        moveCaret(boundaryBefore(caret_, unit), extend);
    }
}

void TextEditor::moveRight(Extend extend, Unit unit)
{
    if (extend == Extend::no && hasSelection() && unit == Unit::character) {
        moveCaret(selection().end());
    } else {
        moveCaret(boundaryAfter(caret_, unit), extend);
    }
}

void TextEditor::moveToLineStart(Extend extend)
{
    // Searching from caret−1 finds the break before the caret even when the caret sits just after
    // it: in "ab\ncd", caret 3 or 4 finds 2 and goes to 3.
    const auto lineBreak = caret_ == 0 ? std::string::npos : text_.rfind('\n', caret_ - 1);
    moveCaret(lineBreak == std::string::npos ? 0 : lineBreak + 1, extend);
}

void TextEditor::moveToLineEnd(Extend extend)
{
    // find gives npos when no break follows, and min turns that into the end of the text.
    moveCaret(std::min(text_.find('\n', caret_), text_.size()), extend);
}

TextEdit TextEditor::insertion(std::string text) const
{
    return {selection(), std::move(text)};
}

std::optional<TextEdit> TextEditor::backwardDeletion(Unit unit) const
{
    if (hasSelection()) {
        return TextEdit{selection(), {}};
    }
    if (caret_ == 0) {
        return std::nullopt;
    }
    const auto start = boundaryBefore(caret_, unit);
    return TextEdit{{start, caret_ - start}, {}};
}

std::optional<TextEdit> TextEditor::forwardDeletion(Unit unit) const
{
    if (hasSelection()) {
        return TextEdit{selection(), {}};
    }
    if (caret_ == text_.size()) {
        return std::nullopt;
    }
    return TextEdit{{caret_, boundaryAfter(caret_, unit) - caret_}, {}};
}

bool TextEditor::apply(const TextEdit& edit)
{
    // Written as a subtraction so that location + length cannot overflow.
    if (edit.range.location > text_.size() || edit.range.length > text_.size() - edit.range.location) {
        return false;
    }
    std::string updated = text_;
    updated.replace(edit.range.location, edit.range.length, edit.replacement);
    setText(std::move(updated));
    // An insertion that joins the character after it (a combining mark's base) leaves the caret after both.
    const auto end = edit.range.location + edit.replacement.size();
    caret_ = anchor_ = *std::lower_bound(boundaries_.characters.begin(), boundaries_.characters.end(), end);
    // Any composition in progress is dropped by an applied edit.
    markedText_.clear();
    return true;
}

std::string TextEditor::displayedText() const
{
    if (markedText_.empty()) {
        return text_;
    }
    std::string shown = text_;
    // Inserted at the caret's byte offset, which is why displayedCaret adds the marked length.
    shown.insert(caret_, markedText_);
    return shown;
}

} // namespace ui
