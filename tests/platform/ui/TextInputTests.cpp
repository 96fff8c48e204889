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
    bool textFieldShouldEndEditing(TextField&) override { return allowEnd; }
    void textFieldDidEndEditing(TextField&) override { log.push_back("end"); }
    bool textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& text) override
    {
        log.push_back("change:" + std::to_string(range.location) + "+" + std::to_string(range.length) + ":" +
                      text);
        return text != "!";
    }
    bool textFieldShouldReturn(TextField& field) override
    {
        log.push_back("return");
        if (root) {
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
        return !(refuseNewline && text == "\n");
    }
    void textViewDidBeginEditing(TextView&) override { log.push_back("begin"); }
    void textViewDidEndEditing(TextView&) override { log.push_back("end"); }
    std::vector<std::string> log;
    bool refuseNewline = false;
};

class TextInputTest : public ::testing::Test {
protected:
    TextInputTest()
    {
        window->addSubview(root);
        root->addSubview(field);
        root->addSubview(textView);
        field->setDelegate(fieldDelegate);
        textView->setDelegate(viewDelegate);
        fieldDelegate->root = root;
    }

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
    window->sendTap({50, 20});

    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_EQ(field->text(), "");

    EXPECT_TRUE(window->typeText("Hi"));
    window->typeText("!"); // refused by the delegate
    window->typeText(" there");
    EXPECT_EQ(field->text(), "Hi there");
    window->pressKey({Key::backspace});
    EXPECT_EQ(field->text(), "Hi ther");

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

    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());

    EXPECT_TRUE(root->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(fieldDelegate->log, (std::vector<std::string>{"begin:<none>", "end"}));
}

TEST_F(TextInputTest, TapOnTheScreenWithARecognizerPutsTheKeyboardAway)
{
    root->addGestureRecognizer(
        TapGestureRecognizer::create([this](GestureRecognizer&) { root->endEditing(true); }));
    window->sendTap({50, 20}); // the field handles its own tap despite the recognizer
    EXPECT_TRUE(field->isFirstResponder());
    window->sendTap({300, 400});
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextInputTest, TextViewTakesReturnAsANewlineUnlessRefused)
{
    textView->setText("Enter your text here");
    ASSERT_TRUE(textView->becomeFirstResponder());
    window->typeText("a");
    window->pressKey({Key::enter});
    viewDelegate->refuseNewline = true;
    window->pressKey({Key::enter});
    window->typeText("b");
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
