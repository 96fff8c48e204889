#pragma once

#include "platform/graphics/TextBoundaries.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Byte offsets into a UTF-8 text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// A change to a text: what is replaced, and by what.
struct TextEdit {
    TextRange range;
    std::string replacement;
    bool operator==(const TextEdit&) const = default;
};

/*
 * A text with a caret and a selection, in byte offsets that always lie on character boundaries (see
 * graphics::textBoundaries). The selection runs between the anchor, where it started, and the caret,
 * which moves; they are equal when nothing is selected.
 *
 * Edits are made in two steps so that a view can ask its delegate first: `insertion`, `backwardDeletion`
 * and `forwardDeletion` say what a key would change, `apply` changes it and puts the caret after the
 * replacement. Text being composed by an input method (marked text) is shown at the caret but is not
 * part of the text until it is typed.
 */
class TextEditor {
public:
    enum class Extend { no, yes }; // whether a move extends the selection
    enum class Unit { character, word };

    explicit TextEditor(std::string text = {});

    const std::string& text() const { return text_; }
    // Replaces the whole text; the caret goes to its end.
    void setText(std::string text);

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    TextRange selection() const;
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const;

    // Offsets between boundaries go to the boundary before them; offsets past the end to the end.
    void moveCaret(std::size_t offset, Extend extend = Extend::no);
    void select(std::size_t anchor, std::size_t caret);
    void selectAll();
    // Without Extend, a selection collapses to its start (left) or end (right) instead of moving by a
    // character. By words, the caret goes to the start of the word before it, or the end of the next.
    void moveLeft(Extend extend, Unit unit = Unit::character);
    void moveRight(Extend extend, Unit unit = Unit::character);
    // The start or end of the caret's line (line breaks are '\n').
    void moveToLineStart(Extend extend);
    void moveToLineEnd(Extend extend);

    TextEdit insertion(std::string text) const;
    // What Backspace and Delete remove: the selection, else the character (or up to the word boundary)
    // before or after the caret; none at the start or end.
    std::optional<TextEdit> backwardDeletion(Unit unit = Unit::character) const;
    std::optional<TextEdit> forwardDeletion(Unit unit = Unit::character) const;
    // Edits outside the text are ignored.
    bool apply(const TextEdit& edit);

    const std::string& markedText() const { return markedText_; }
    void setMarkedText(std::string text) { markedText_ = std::move(text); }
    // The text with the marked text at the caret, and where the caret shows in it.
    std::string displayedText() const;
    std::size_t displayedCaret() const { return caret_ + markedText_.size(); }

private:
    std::size_t boundaryAtOrBefore(std::size_t offset) const;
    std::size_t boundaryBefore(std::size_t offset, Unit unit) const;
    std::size_t boundaryAfter(std::size_t offset, Unit unit) const;

    std::string text_;
    graphics::TextBoundaries boundaries_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::string markedText_;
};

} // namespace ui
