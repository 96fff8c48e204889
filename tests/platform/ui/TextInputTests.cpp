/*
 * Drives a window holding one text field and one text view through taps, touches, typed text, key
 * presses and clipboard calls. It checks the first responder, the text, the caret and selection
 * that result, and the calls each recording delegate logs. The fixture builds the window, root,
 * field and text view for each test and wires both delegates; the field delegate also holds the
 * root so a return key can end editing from inside the delegate. A virtual main queue lets the
 * blink tests advance time by hand. Helpers draw the window into a bitmap and probe pixels for the
 * tint-coloured caret.
 */
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Records every delegate call as a string in log, in call order, so a test can compare the whole
// sequence at once; allowEnd and root change how ending and return behave.
class FieldDelegate : public TextFieldDelegate {
public:
    void textFieldDidBeginEditing(TextField& field) override
    {
        log.push_back("begin:" + field.text().value_or("<none>"));
        // The feedback screen's habit: the starting text goes when editing begins.
        if (field.text() == "Tap To Enter Feedback Message...") {
            field.setText("");
        }
    }
    // Returning false makes a polite endEditing(false) fail, while endEditing(true) still ends
    // editing, as the end-editing test shows.
    bool textFieldShouldEndEditing(TextField&) override { return allowEnd; }
    void textFieldDidEndEditing(TextField&) override { log.push_back("end"); }
    bool textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& text) override
    {
        // Logs the replaced range as location+length, then the new text; a backspace with the
        // caret at 8 and nothing selected logs 7+1 and empty text.
        log.push_back("change:" + std::to_string(range.location) + "+" + std::to_string(range.length) + ":" +
                      text);
        // Refusing exactly "!" lets tests see that a refused change is still logged but leaves the
        // text and selection as they were.
        return text != "!";
    }
    bool textFieldShouldReturn(TextField& field) override
    {
        log.push_back("return");
        if (root) {
            // Forces the end so return always closes editing, even with allowEnd false; that is
            // why "end" follows "return" in the log.
            root->endEditing(true);
        }
        (void)field;
        return true;
    }
    std::vector<std::string> log;
    bool allowEnd = true;
    std::shared_ptr<View> root;
};

class ViewDelegate : public TextViewDelegate {
public:
    bool textViewShouldChangeText(TextView&, TextRange, const std::string& text) override
    {
        // Only a newline is refused, and only once refuseNewline is set; any other text passes.
        return !(refuseNewline && text == "\n");
    }
    void textViewDidBeginEditing(TextView&) override { log.push_back("begin"); }
    void textViewDidEndEditing(TextView&) override { log.push_back("end"); }
    std::vector<std::string> log;
    bool refuseNewline = false;
};

// Builds a 320x480 window with a full-size root holding the field at (10,10,200,30) and the text
// view at (10,100,200,120); tap points and pixel probes below depend on these frames.
class TextInputTest : public ::testing::Test {
protected:
    TextInputTest()
    {
        window->addSubview(root);
        root->addSubview(field);
        root->addSubview(textView);
        field->setDelegate(fieldDelegate);
        textView->setDelegate(viewDelegate);
        // Lets the field delegate end editing across the whole root when return is pressed.
        fieldDelegate->root = root;
    }

    // Constructed before the views and destroyed after them, since members follow declaration
    // order.
    testsupport::VirtualMainQueue main;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
    std::shared_ptr<View> root = View::create({0, 0, 320, 480});
    std::shared_ptr<TextField> field = TextField::create({10, 10, 200, 30});
    std::shared_ptr<TextView> textView = TextView::create({10, 100, 200, 120});
    std::shared_ptr<FieldDelegate> fieldDelegate = std::make_shared<FieldDelegate>();
    std::shared_ptr<ViewDelegate> viewDelegate = std::make_shared<ViewDelegate>();
};

} // namespace

TEST_F(TextInputTest, TapBeginsEditingTypingAppendsReturnAsksTheDelegate)
{
    field->setText("Tap To Enter Feedback Message...");
    // (50,20) lies inside the field's frame, x 10 to 210 and y 10 to 40, so the tap makes it first
    // responder.
    window->sendTap({50, 20});

    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), field);
    // The delegate cleared the starting text in textFieldDidBeginEditing.
    EXPECT_EQ(field->text(), "");

    EXPECT_TRUE(window->typeText("Hi"));
    window->typeText("!"); // refused by the delegate
    window->typeText(" there");
    EXPECT_EQ(field->text(), "Hi there");
    // Backspace with no selection removes the character before the caret at 8, logged as 7+1 with
    // empty text.
    window->pressKey({Key::backspace});
    EXPECT_EQ(field->text(), "Hi ther");

    // Enter goes to textFieldShouldReturn, whose forced endEditing adds "end" after "return".
    EXPECT_TRUE(window->pressKey({Key::enter}));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(fieldDelegate->log, (std::vector<std::string>{
                                      "begin:Tap To Enter Feedback Message...", "change:0+0:Hi",
                                      "change:2+0:!", "change:2+0: there", "change:7+1:", "return", "end"}));
    // Nothing takes typed text now.
    EXPECT_FALSE(window->typeText("lost"));
    EXPECT_EQ(field->text(), "Hi ther");
}

TEST_F(TextInputTest, EndEditingForcesUnlessAskedPolitely)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    fieldDelegate->allowEnd = false;

    // With allowEnd false the polite request is refused and editing goes on, so no "end" is logged
    // yet.
    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());

    EXPECT_TRUE(root->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(fieldDelegate->log, (std::vector<std::string>{"begin:<none>", "end"}));
}

TEST_F(TextInputTest, TapOnTheScreenWithARecognizerPutsTheKeyboardAway)
{
    // The recognizer ends editing for any tap that reaches the root.
    root->addGestureRecognizer(
        TapGestureRecognizer::create([this](GestureRecognizer&) { root->endEditing(true); }));
    window->sendTap({50, 20}); // the field handles its own tap despite the recognizer
    EXPECT_TRUE(field->isFirstResponder());
    // (300,400) is outside both the field and the text view, so the tap reaches the root's
    // recognizer.
    window->sendTap({300, 400});
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextInputTest, TextViewTakesReturnAsANewlineUnlessRefused)
{
    textView->setText("Enter your text here");
    ASSERT_TRUE(textView->becomeFirstResponder());
    window->typeText("a");
    // In a text view enter inserts a newline instead of asking to end editing.
    window->pressKey({Key::enter});
    viewDelegate->refuseNewline = true;
    // The refused newline leaves the text unchanged and the view still editing.
    window->pressKey({Key::enter});
    window->typeText("b");
    // Editing starts at the end, so "a" follows the set text, then the one accepted newline, then
    // "b".
    EXPECT_EQ(textView->text(), "Enter your text herea\nb");
    EXPECT_TRUE(textView->isFirstResponder());

    // Another responder taking the keyboard ends this one's editing first.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(viewDelegate->log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(fieldDelegate->log, std::vector<std::string>{"begin:<none>"});
}

TEST_F(TextInputTest, RemovingTheFirstResponderEndsItsEditing)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    field->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(fieldDelegate->log, (std::vector<std::string>{"begin:<none>", "end"}));
    // Outside a window nothing becomes first responder.
    EXPECT_FALSE(field->becomeFirstResponder());
}

namespace {

// The window as drawn at scale 1.
std::shared_ptr<const graphics::Image> draw(Window& window)
{
    // Sizes the bitmap from the window's bounds at scale 1, so one image pixel is one point;
    // layout runs first so frames are current when rendered.
    auto bitmap = graphics::Bitmap::create(int(window.bounds().width()), int(window.bounds().height()));
    EXPECT_TRUE(bitmap.ok());
    auto context = graphics::GraphicsContext::create(*bitmap, 1);
    window.layoutIfNeeded();
    ViewRenderer::render(window, context);
    return context->makeImage();
}

// Whether the tint's blue (the caret) shows in the columns x0..x1 of the row y.
bool tintShows(const graphics::Image& image, int x0, int x1, int y)
{
    // Scans the columns inclusively and stops at the first pixel that is strongly blue and weak in
    // red and green.
    for (int x = x0; x <= x1; ++x) {
        const auto colour = image.colorAt(x, y);
        if (colour.blue > 0.8 && colour.red < 0.4 && colour.green < 0.7) {
            return true;
        }
    }
    return false;
}

// Sends the key the given number of times with the given modifiers and expects the window to
// accept each press.
void press(Window& window, Key key, bool shift = false, bool control = false, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        EXPECT_TRUE(window.pressKey({key, shift, control}));
    }
}

} // namespace

TEST_F(TextInputTest, KeysEditAtTheCaretAndAskTheDelegateAboutEachChange)
{
    field->setText("Hello world");
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->caret(), 11u) << "editing starts at the end";

    // Five lefts from 11 leave the caret at 6, just before "world", where "big " is inserted and
    // logged as 6+0.
    press(*window, Key::left, false, false, 5);
    window->typeText("big ");
    EXPECT_EQ(field->text(), "Hello big world");
    // Shift+Home extends the selection from the caret at 10 back to 0, selecting "Hello big ".
    press(*window, Key::home, true);
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 10}));
    // Forward delete with a selection removes the selected 10 characters, logged as 0+10.
    press(*window, Key::deleteForward);
    EXPECT_EQ(field->text(), "world");
    press(*window, Key::end);
    // From the end of "world" at 5, two shift+lefts select 3 to 5, the characters "ld".
    press(*window, Key::left, true, false, 2);
    window->typeText("!"); // refused: the selection stays
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 2}));
    // Backspace deletes the selection "ld", leaving "wor" with the caret at 3, logged as 3+2.
    press(*window, Key::backspace);
    // Up in a single-line field moves the caret to 0, so the forward delete removes "w", logged as
    // 0+1.
    press(*window, Key::up);
    press(*window, Key::deleteForward);
    EXPECT_EQ(field->text(), "or");
    EXPECT_EQ(fieldDelegate->log,
              (std::vector<std::string>{"begin:Hello world", "change:6+0:big ",
                                        "change:0+10:", "change:3+2:!", "change:3+2:", "change:0+1:"}));
}

TEST_F(TextInputTest, UpAndDownMoveBetweenTheLinesOfATextView)
{
    // Editing starts at the end, so the caret begins at 7.
    textView->setText("aaa\naaa");
    ASSERT_TRUE(textView->becomeFirstResponder());
    const std::vector<std::pair<Key, std::size_t>> steps{
        {Key::up, 3}, {Key::up, 0}, {Key::down, 4}, {Key::down, 7}, {Key::down, 7}};
    for (const auto& [key, caret] : steps) {
        press(*window, key);
        EXPECT_EQ(textView->caret(), caret) << "after " << nameOf({key});
    }
    // Shift+up from 7 selects back to column 3 of the first line, giving 3 to 7.
    press(*window, Key::up, true);
    EXPECT_EQ(textView->selectedRange(), (TextRange{3, 4}));
    press(*window, Key::home, true, true);
    EXPECT_EQ(textView->selectedRange(), (TextRange{0, 7}))
        << "ctrl+shift+home selects to the start of the text";
    // Ctrl+End without shift drops the selection and puts the caret at the text's end.
    press(*window, Key::end, false, true);
    EXPECT_EQ(textView->caret(), 7u);
}

TEST_F(TextInputTest, CopyCutAndPasteGoThroughTheWindowsClipboard)
{
    textView->setText("one two");
    ASSERT_TRUE(textView->becomeFirstResponder());
    press(*window, Key::v, false, true);
    EXPECT_EQ(textView->text(), "one two") << "no clipboard, nothing pasted";
    // Three shift+lefts from the end select "two".
    press(*window, Key::left, true, false, 3);
    press(*window, Key::x, false, true);
    EXPECT_EQ(textView->text(), "one two") << "no clipboard to keep it, so nothing is cut";

    std::optional<std::string> clipboard;
    // The clipboard is a setter and a getter closing over the local optional, so the test can read
    // and seed it directly.
    window->setClipboard({[&](std::string text) { clipboard = std::move(text); }, [&] { return clipboard; }});
    press(*window, Key::c, false, true);
    EXPECT_EQ(clipboard, "two");
    press(*window, Key::end);
    press(*window, Key::v, false, true);
    EXPECT_EQ(textView->text(), "one twotwo");
    // Ctrl+A selects all ten characters, which the cut moves into the clipboard.
    press(*window, Key::a, false, true);
    press(*window, Key::x, false, true);
    EXPECT_EQ(textView->text(), "");
    EXPECT_EQ(clipboard, "one twotwo");

    // Line breaks from other systems arrive as the text view's own; a single line takes them as blanks.
    clipboard = "\r\nthree\r\nlines\r";
    // Each "\r\n" and the lone trailing "\r" become "\n", giving three newlines in all.
    press(*window, Key::v, false, true);
    EXPECT_EQ(textView->text(), "\nthree\nlines\n");
    clipboard = "two\r\nlines";
    // The field takes the first responder from the text view; being single-line, it turns the
    // "\r\n" into one space.
    ASSERT_TRUE(field->becomeFirstResponder());
    press(*window, Key::v, false, true);
    EXPECT_EQ(field->text(), "two lines");
}

TEST_F(TextInputTest, ATapPlacesTheCaretAndADragSelects)
{
    field->setText("Hello world");
    const double left = 10 + 7 + 1; // the field's text starts inside its inset
    window->sendTap({left, 25});
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->caret(), 0u) << "the first tap puts the caret where it landed";

    // A touch that starts at the text's left edge and is dragged past its right end at x 205
    // selects all 11 characters.
    window->sendTouch(TouchPhase::began, {left, 25});
    window->sendTouch(TouchPhase::moved, {100, 25});
    window->sendTouch(TouchPhase::moved, {205, 25});
    window->sendTouch(TouchPhase::ended, {205, 25});
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 11}));
    // Typing over a selection replaces it.
    window->typeText("Bye");
    EXPECT_EQ(field->text(), "Bye");

    textView->setText("first line");
    // (15,112) is inside the text view's frame at (10,100), near the start of its first line.
    window->sendTap({15, 112});
    ASSERT_TRUE(textView->isFirstResponder());
    EXPECT_EQ(textView->caret(), 0u);
    window->sendTap({205, 112});
    EXPECT_EQ(textView->caret(), 10u) << "a tap past the end of a line puts the caret at its end";
}

TEST_F(TextInputTest, TheCaretBlinksWhileEditingThenStaysUntilTheNextKey)
{
    // The caret at the text's start sits at the field's x 10 plus the inset 7; middle is the
    // field's y 10 plus half its 30-point height.
    const int caretX = 10 + 7;
    const int middle = 10 + 15;
    EXPECT_FALSE(tintShows(*draw(*window), caretX - 2, caretX + 2, middle)) << "no caret before editing";
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(tintShows(*draw(*window), caretX - 2, caretX + 2, middle));
    // Advancing the virtual queue by one blink interval turns the caret off.
    main.runFor(EditableTextView<Control>::blinkInterval);
    EXPECT_FALSE(tintShows(*draw(*window), caretX - 2, caretX + 2, middle)) << "blinked off";
    main.runFor(EditableTextView<Control>::blinkInterval);
    EXPECT_TRUE(tintShows(*draw(*window), caretX - 2, caretX + 2, middle)) << "and on";

    // A key shows it at once, wherever it is in the blink.
    main.runFor(EditableTextView<Control>::blinkInterval);
    // "W" moves the caret past the first character, so the probe now looks 10 to 20 points further
    // right.
    window->typeText("W");
    const auto afterTyping = draw(*window);
    EXPECT_FALSE(tintShows(*afterTyping, caretX - 2, caretX + 2, middle)) << "the caret moved on";
    EXPECT_TRUE(tintShows(*afterTyping, caretX + 10, caretX + 20, middle));

    // Left alone, it stops blinking, shown, and asks for nothing more.
    main.runFor(EditableTextView<Control>::blinkTimeout + 1);
    EXPECT_TRUE(tintShows(*draw(*window), caretX + 10, caretX + 20, middle));
    // secondsUntilNextTask is empty when nothing is queued, so the blink timer was not scheduled
    // again.
    EXPECT_FALSE(main.queue().secondsUntilNextTask()) << "still blinking";

    root->endEditing(true);
    EXPECT_FALSE(tintShows(*draw(*window), caretX + 10, caretX + 20, middle)) << "gone with the editing";
}

TEST_F(TextInputTest, ALineWiderThanTheFieldScrollsToKeepTheCaretInView)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    window->typeText("A line of text that is far too long for a field two hundred points wide");
    // The field's right edge minus the inset, where the caret sits once the text has scrolled.
    const int fieldRight = 10 + 200 - 7;
    const int middle = 10 + 15;
    EXPECT_TRUE(tintShows(*draw(*window), fieldRight - 6, fieldRight + 2, middle)) << "the caret at the end";
    press(*window, Key::home);
    EXPECT_TRUE(tintShows(*draw(*window), 10 + 7 - 2, 10 + 7 + 2, middle)) << "back at the start";
    const auto image = draw(*window);
    // Every pixel right of the field in its rows must be nearly transparent, so the scrolled text
    // stays inside the field.
    for (int x = 10 + 200; x < 320; ++x) {
        for (int y = 10; y < 40; ++y) {
            ASSERT_LT(image->colorAt(x, y).alpha, 0.1) << "drawn outside the field at " << x << ", " << y;
        }
    }
}

// Renders a lone rounded field without a window and samples its centre, comparing only red and
// blue within 0.01.
TEST(TextFieldLookTest, ARoundedFieldIsWhiteUnlessItHasABackgroundColour)
{
    struct Case {
        const char* name;
        std::optional<graphics::Color> background;
        graphics::Color expected;
    };
    const graphics::Color dark = graphics::Color::rgb(0.17, 0.17, 0.18);
    for (const auto& c :
         {Case{"plain", std::nullopt, graphics::Color::whiteColor()}, Case{"dark", dark, dark}}) {
        SCOPED_TRACE(c.name);
        auto field = std::make_shared<ui::TextField>();
        field->setFrame({0, 0, 40, 20});
        field->setBorderStyle(ui::TextBorderStyle::roundedRect);
        // Passing nullopt leaves no background colour, so the rounded style's own white fill
        // shows.
        field->setBackgroundColor(c.background);
        auto bitmap = graphics::Bitmap::create(40, 20);
        ASSERT_TRUE(bitmap.ok());
        auto context = graphics::GraphicsContext::create(*bitmap, 1);
        ui::ViewRenderer::render(*field, context);
        const auto middle = context->makeImage()->colorAt(20, 10);
        EXPECT_NEAR(middle.red, c.expected.red, 0.01);
        EXPECT_NEAR(middle.blue, c.expected.blue, 0.01);
    }
}
