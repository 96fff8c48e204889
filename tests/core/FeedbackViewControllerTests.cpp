/*
 * Loads FeedbackViewController from its interface description into a 390 x 844 window and drives
 * it as a user would, with taps, typed text and the return key. The tests pin the outlets the
 * description connects, the starting text that editing clears only on an exact match, and the two
 * ways the keyboard is put away. Registration in the shared class registry happens at most once
 * per process, because the registry outlives each fixture.
 */
#include "core/FeedbackViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The screen loaded from its real interface description, shown in a phone-size window.
class FeedbackViewControllerTest : public ::testing::Test {
protected:
    FeedbackViewControllerTest()
    {
        auto& registry = ui::ClassRegistry::shared();
        // The registry is process-wide; registering only when the class is missing keeps the
        // second and later fixtures from adding it again.
        if (!registry.find("FeedbackViewController")) {
            FeedbackViewController::registerClass(registry);
        }
        // Laying out before the test runs gives each view its frame, which centerOf needs to aim
        // taps.
        window->setRootViewController(screen);
        window->layoutIfNeeded();
    }

    // Centre of a view in window coordinates: converting to no view gives the window's space, the
    // space sendTap takes its points in.
    graphics::Point centerOf(const std::shared_ptr<ui::View>& view) const
    {
        const auto bounds = view->bounds();
        return view->convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
    }

    testsupport::VirtualMainQueue main;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 390, 844});
    std::shared_ptr<FeedbackViewController> screen = std::make_shared<FeedbackViewController>();
};

TEST_F(FeedbackViewControllerTest, DescriptionConnectsTheFieldWithItsStartingTextAndTwoLabels)
{
    EXPECT_EQ(screen->nibName(), "FeedbackViewController");
    ASSERT_TRUE(screen->feedbackTextField);
    EXPECT_EQ(screen->feedbackTextField->text(),
              std::optional<std::string>("Tap To Enter Feedback Message..."));
    EXPECT_FALSE(screen->feedbackTextField->placeholder()) << "the starting text is text, not a placeholder";
    for (const auto& label : {screen->titleLabel.get(), screen->messageLabel.get()}) {
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->text().value_or("").empty());
        EXPECT_TRUE(label->isDescendantOf(*screen->view()));
    }

    // Loading hands the field to the screen and watches the whole screen for taps.
    EXPECT_EQ(screen->feedbackTextField->delegate().get(), static_cast<ui::TextFieldDelegate*>(screen.get()));
    const auto& recognizers = screen->view()->gestureRecognizers();
    // Exactly one recognizer, a tap; the tap-beside-the-field test relies on it to end editing.
    ASSERT_EQ(recognizers.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizers.front()), nullptr);
}

TEST_F(FeedbackViewControllerTest, BeginningToEditClearsOnlyTheExactStartingText)
{
    // Near misses of the starting text, empty text and no text must all survive becoming first
    // responder; only the exact string is cleared.
    const std::optional<std::string> untouched[] = {
        "Tap To Enter Feedback Message..",   // one character short
        "Tap To Enter Feedback Message... ", // a blank more
        "tap To Enter Feedback Message...",  // letter case
        "My idea",
        "",
        std::nullopt,
    };
    auto field = screen->feedbackTextField.get();
    field->setText("Tap To Enter Feedback Message...");
    ASSERT_TRUE(field->becomeFirstResponder());
    // The exact starting text becomes empty text, not no text.
    EXPECT_EQ(field->text(), std::optional<std::string>(""));
    // Resigning between rows makes each becomeFirstResponder start a fresh editing session, so the
    // clearing check runs again.
    field->resignFirstResponder();

    for (const auto& text : untouched) {
        SCOPED_TRACE(text.value_or("(no text)"));
        field->setText(text);
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(field->text(), text);
        field->resignFirstResponder();
    }
}

TEST_F(FeedbackViewControllerTest, TypedTextSurvivesEditingAgain)
{
    auto field = screen->feedbackTextField.get();
    // Tapping the field's centre starts editing through the window's hit testing, as a user's tap
    // would.
    window->sendTap(centerOf(field));
    ASSERT_TRUE(field->isEditing());
    window->typeText("Hello");
    EXPECT_EQ(field->text(), std::optional<std::string>("Hello"));
    // Ending editing and tapping again shows the clearing check leaves typed text alone, since
    // "Hello" is not the starting text.
    screen->endEditing();
    window->sendTap(centerOf(field));
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->text(), std::optional<std::string>("Hello"));
}

TEST_F(FeedbackViewControllerTest, ReturnOrATapBesideTheFieldPutsTheKeyboardAway)
{
    auto field = screen->feedbackTextField.get();

    window->sendTap(centerOf(field));
    ASSERT_TRUE(field->isEditing());
    // pressKey returns true when the key is handled; return ends editing and leaves the window
    // with no first responder.
    EXPECT_TRUE(window->pressKey({ui::Key::enter}));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);

    window->sendTap(centerOf(field));
    ASSERT_TRUE(field->isEditing());
    // A tap on a label also puts the keyboard away, not only a tap on empty space, since the
    // recognizer watches the whole view.
    window->sendTap(centerOf(screen->titleLabel.get()));
    EXPECT_FALSE(field->isEditing());

    window->sendTap(centerOf(field));
    ASSERT_TRUE(field->isEditing());
    window->sendTap({centerOf(field).x, 700}); // the empty part of the screen
    EXPECT_FALSE(field->isEditing());

    // Called directly, the delegate answers true once editing has already ended.
    EXPECT_TRUE(screen->textFieldShouldReturn(*field)) << "the return is accepted";
}

} // namespace
