/*
 * Checks TextEditor's byte-offset selection model over UTF-8 text. Caret moves, word moves,
 * selection, deletions and typing must land on character boundaries, where a letter with its
 * combining mark, an emoji with its modifier and a stray invalid byte each count as one character.
 * Most cases are table rows that start from an anchor and caret, run one operation and compare the
 * text, anchor and caret. Edits are first computed as TextEdit values by insertion,
 * backwardDeletion and forwardDeletion, and they change the text only when passed to apply.
 */
#include "platform/ui/TextEditor.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using ui::TextEditor;

namespace {

using Extend = TextEditor::Extend;
using Unit = TextEditor::Unit;

// "é" is two bytes; the thumb with its skin tone is one character of eight bytes; "e" with a combining
// acute accent is one character of three; 0xFF is no UTF-8 at all.
const std::string accented = "h\u00e9llo";
const std::string thumb = "a\U0001F44D\U0001F3FDb";
const std::string combined = "e\u0301x";
// The literal is split so the hex escape ends after 0xFF; written as one literal, the following b
// would join the escape.
const std::string invalid = "a\xff"
                            "b";
const std::string twoLines = "ab\ncd";
// Byte offsets: "one" 0..3, "two" 4..7, two spaces, then "three" 9..14.
const std::string words = "one two  three";

// Anchor and caret are byte offsets; an extending move shifts only the caret, and either offset
// may be the larger.
struct Case {
    std::string what;
    std::string text;
    std::size_t anchor;
    std::size_t caret;
    std::function<void(TextEditor&)> operation;
    std::string expectedText;
    std::size_t expectedAnchor;
    std::size_t expectedCaret;
};

// backwardDeletion yields nothing at the start of the text, so the helper then does nothing;
// deleteForward behaves the same way at the end.
void backspace(TextEditor& editor)
{
    if (auto edit = editor.backwardDeletion()) {
        editor.apply(*edit);
    }
}

void deleteForward(TextEditor& editor)
{
    if (auto edit = editor.forwardDeletion()) {
        editor.apply(*edit);
    }
}

std::function<void(TextEditor&)> typing(std::string text)
{
    return [text](TextEditor& editor) { editor.apply(editor.insertion(text)); };
}

TEST(TextEditor, MovesSelectsAndEditsOnCharacterBoundaries)
{
    auto left = [](TextEditor& e) { e.moveLeft(Extend::no); };
    auto right = [](TextEditor& e) { e.moveRight(Extend::no); };
    auto shiftLeft = [](TextEditor& e) { e.moveLeft(Extend::yes); };
    auto shiftRight = [](TextEditor& e) { e.moveRight(Extend::yes); };
    auto wordLeft = [](TextEditor& e) { e.moveLeft(Extend::no, Unit::word); };
    auto wordRight = [](TextEditor& e) { e.moveRight(Extend::no, Unit::word); };
    // In accented, h is byte 0, é takes bytes 1..2, and l, l, o sit at 3, 4 and 5, ending at 6; in
    // thumb, a is 0, the emoji with its modifier takes 1..8 and b is 9; in combined, e and its
    // mark take 0..2 and x is 3.
    const std::vector<Case> cases{
        {"left over a plain letter", accented, 6, 6, left, accented, 5, 5},
        {"left over a two-byte letter", accented, 3, 3, left, accented, 1, 1},
        {"right over a two-byte letter", accented, 1, 1, right, accented, 3, 3},
        {"left over an emoji with its modifier", thumb, 9, 9, left, thumb, 1, 1},
        {"right over a letter with a combining mark", combined, 0, 0, right, combined, 3, 3},
        {"left at the start stays", accented, 0, 0, left, accented, 0, 0},
        {"right at the end stays", accented, 6, 6, right, accented, 6, 6},
        {"left collapses a selection to its start", accented, 5, 1, left, accented, 1, 1},
        {"right collapses a selection to its end", accented, 1, 5, right, accented, 5, 5},
        {"shift+left extends from the anchor", accented, 6, 6, shiftLeft, accented, 6, 5},
        {"shift+right extends over a two-byte letter", accented, 0, 1, shiftRight, accented, 0, 3},
        {"shift+left back past the anchor", accented, 1, 3, shiftLeft, accented, 1, 1},
        {"a caret inside a character goes to its start", accented, 0, 0,
         [](TextEditor& e) { e.moveCaret(2); }, accented, 1, 1},
        {"a caret past the end goes to the end", accented, 0, 0, [](TextEditor& e) { e.moveCaret(99); },
         accented, 6, 6},
        {"home goes to the start of the caret's line", twoLines, 5, 5,
         [](TextEditor& e) { e.moveToLineStart(Extend::no); }, twoLines, 3, 3},
        {"home on the first line", twoLines, 2, 2, [](TextEditor& e) { e.moveToLineStart(Extend::no); },
         twoLines, 0, 0},
        {"end stops before the line break", twoLines, 0, 0,
         [](TextEditor& e) { e.moveToLineEnd(Extend::no); }, twoLines, 2, 2},
        {"shift+end selects to the end of the line", twoLines, 3, 3,
         [](TextEditor& e) { e.moveToLineEnd(Extend::yes); }, twoLines, 3, 5},
        {"select all", accented, 3, 3, [](TextEditor& e) { e.selectAll(); }, accented, 0, 6},
        {"backspace removes a two-byte letter", accented, 3, 3, backspace, "hllo", 1, 1},
        {"backspace removes an emoji with its modifier", thumb, 9, 9, backspace, "ab", 1, 1},
        {"backspace at the start does nothing", accented, 0, 0, backspace, accented, 0, 0},
        {"backspace removes the selection alone", accented, 1, 4, backspace, "hlo", 1, 1},
        {"delete removes a letter with its combining mark", combined, 0, 0, deleteForward, "x", 0, 0},
        {"delete at the end does nothing", accented, 6, 6, deleteForward, accented, 6, 6},
        {"delete removes a backwards selection", accented, 5, 1, deleteForward, "ho", 1, 1},
        {"typing in the middle", accented, 3, 3, typing("XY"), "h\u00e9XYllo", 5, 5},
        {"typing replaces the selection", accented, 0, 6, typing("\u00fc"), "\u00fc", 2, 2},
        {"a combining mark joins the letter before it", "ex", 1, 1, typing("\u0301"), combined, 3, 3},
        {"a stray byte is one character to the left", invalid, 3, 3, left, invalid, 2, 2},
        {"ctrl+left to the start of the word", words, 14, 14, wordLeft, words, 9, 9},
        {"ctrl+left from inside a word", words, 5, 5, wordLeft, words, 4, 4},
        {"ctrl+left from a word's start to the one before", words, 9, 9, wordLeft, words, 4, 4},
        {"ctrl+left drops the selection", words, 2, 9, wordLeft, words, 4, 4},
        {"ctrl+right to the end of the next word", words, 3, 3, wordRight, words, 7, 7},
        {"ctrl+right over a multi-byte word", "gr\u00fc\u00dfe, welt", 0, 0, wordRight,
         "gr\u00fc\u00dfe, welt", 7, 7},
        {"ctrl+shift+left extends by a word", words, 14, 14,
         [](TextEditor& e) { e.moveLeft(Extend::yes, Unit::word); }, words, 14, 9},
        {"ctrl+left without words goes to the start", invalid, 3, 3, wordLeft, invalid, 0, 0},
        {"ctrl+backspace to the start of the word", words, 7, 7,
         [](TextEditor& e) { e.apply(*e.backwardDeletion(Unit::word)); }, "one   three", 4, 4},
        {"ctrl+delete to the end of the next word", words, 3, 3,
         [](TextEditor& e) { e.apply(*e.forwardDeletion(Unit::word)); }, "one  three", 3, 3},
        {"backspace removes a stray byte", invalid, 2, 2, backspace, "ab", 1, 1},
    };
    // Each case builds its own editor; the asserts stop the test if select() moved a starting
    // offset to a boundary, since that case's expectations would then not hold.
    for (const auto& c : cases) {
        TextEditor editor(c.text);
        editor.select(c.anchor, c.caret);
        ASSERT_EQ(editor.anchor(), c.anchor) << c.what << ": the starting selection lies off boundaries";
        ASSERT_EQ(editor.caret(), c.caret) << c.what << ": the starting selection lies off boundaries";
        c.operation(editor);
        EXPECT_EQ(editor.text(), c.expectedText) << c.what;
        EXPECT_EQ(editor.anchor(), c.expectedAnchor) << c.what;
        EXPECT_EQ(editor.caret(), c.expectedCaret) << c.what;
    }
}

TEST(TextEditor, SaysWhatAKeyWouldChangeBeforeChangingIt)
{
    TextEditor editor(accented);
    editor.select(1, 4);
    EXPECT_EQ(editor.selectedText(), "\u00e9l");
    // A TextEdit holds a {start, length} byte range and its replacement, so the selection 1..4
    // becomes {1, 3}.
    EXPECT_EQ(editor.insertion("!"), (ui::TextEdit{{1, 3}, "!"}));
    EXPECT_EQ(editor.backwardDeletion(), (ui::TextEdit{{1, 3}, ""}));
    editor.moveCaret(3);
    // With the caret at 3, backspace would remove é at {1, 2}, and delete would remove the l at
    // {3, 1}.
    EXPECT_EQ(editor.backwardDeletion(), (ui::TextEdit{{1, 2}, ""}));
    EXPECT_EQ(editor.forwardDeletion(), (ui::TextEdit{{3, 1}, ""}));
    EXPECT_EQ(editor.text(), accented) << "asking changes nothing";
    // {5, 2} reaches byte 7 of a 6-byte text, so apply refuses it and returns false.
    EXPECT_FALSE(editor.apply({{5, 2}, "x"})) << "past the end";
    EXPECT_EQ(editor.text(), accented);
}

TEST(TextEditor, ComposedTextShowsAtTheCaretUntilSomethingIsTyped)
{
    TextEditor editor("ab");
    editor.moveCaret(1);
    editor.setMarkedText("\u3042");
    EXPECT_EQ(editor.text(), "ab");
    EXPECT_EQ(editor.displayedText(), "a\u3042b");
    // The displayed caret sits after the composed text: byte 1 plus its three UTF-8 bytes gives 4.
    EXPECT_EQ(editor.displayedCaret(), 4u);
    // Inserting the committed character replaces the marked text rather than adding to it, and the
    // caret ends after its three bytes, at 4.
    editor.apply(editor.insertion("\u65e5"));
    EXPECT_EQ(editor.displayedText(), "a\u65e5b");
    EXPECT_EQ(editor.markedText(), "");
    EXPECT_EQ(editor.caret(), 4u);
}

} // namespace
