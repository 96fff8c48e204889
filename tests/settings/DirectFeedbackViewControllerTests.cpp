/*
 * Drives the feedback scene from the storyboard through its public fields and delegate hooks, and
 * checks its prompts, its layout, what a send stores in the in-memory backend and which banner it
 * shows. Each test gets a fresh form from the fixture constructor, already pushed onto a
 * navigation container. Texts set by one row of a loop carry into the next row unless that row
 * sets them again. Sends call the tap handler directly and then drain the virtual main queue,
 * because the stored object and the banner appear only once the queued work runs.
 */
#include "platform/ui/Touch.h"
#include "settings/DirectFeedbackViewController.h"
#include "tests/settings/SettingsFixture.h"

#include <optional>

namespace settingstest {
namespace {

// The only banner expected when a send is refused; banners() yields title, subtitle and style
// tuples, so the whole record is compared at once.
const std::tuple<std::string, std::string, kits::BannerStyle> emptyFieldBanner{
    "Empty Field", "The Feedback field can't be empty", kits::BannerStyle::warning};

class FeedbackFormTest : public SettingsTest {
protected:
    FeedbackFormTest()
    {
        // makeScene records a failure and returns null for a missing or mistyped scene, so this
        // guard avoids a crash in the constructor and leaves each test's ASSERT_TRUE(form) to
        // report the problem.
        form = makeScene<DirectFeedbackViewController>("feedback");
        if (form) {
            showPushed(form);
        }
    }

    std::shared_ptr<DirectFeedbackViewController> form;
};

TEST_F(FeedbackFormTest, StartsWithTheDescriptionsPromptsAndTheLayout)
{
    ASSERT_TRUE(form);
    // The text field's text is optional, so an absent text and an empty one are different values;
    // the prompt "Email" is the starting text.
    EXPECT_EQ(form->emailField->text(), std::optional<std::string>("Email"));
    EXPECT_EQ(form->descriptionField->text(), "Enter your feedback here.");
    // Each cast converts to the matching delegate base, because with several bases a base pointer
    // can differ in address from the controller pointer.
    EXPECT_EQ(form->emailField->delegate().get(), static_cast<ui::TextFieldDelegate*>(form.get()));
    EXPECT_EQ(form->descriptionField->delegate().get(), static_cast<ui::TextViewDelegate*>(form.get()));

    // Widths follow the window that showPushed sizes from the phone profile. Each control keeps 5
    // points on each side, hence width - 10, and the button is centred: on a 375-point window its
    // x is (375 - 178) / 2 = 98.5.
    const double width = window->bounds().size.width;
    EXPECT_EQ(form->emailField->frame(), (graphics::Rect{{5, 120}, {width - 10, 30}}));
    EXPECT_EQ(form->descriptionField->frame(), (graphics::Rect{{5, 160}, {width - 10, 275}}));
    EXPECT_EQ(form->sendFeedbackButton->frame(), (graphics::Rect{{(width - 178) / 2, 455}, {178, 39}}));
}

TEST_F(FeedbackFormTest, RefusesThePromptAndEmptyTextAndSendsAnythingElseUnchanged)
{
    ASSERT_TRUE(form);
    // The refusal is an exact match: only the untouched prompt and the empty string are held back,
    // so a trailing blank, lower case or whitespace-only text is sent as it is.
    const struct {
        const char* name;
        std::string feedback;
        std::optional<std::string> email;
        bool sent;
    } cases[] = {
        {"the prompt", "Enter your feedback here.", "a@b.example", false},
        {"empty", "", "a@b.example", false},
        {"the prompt with a blank", "Enter your feedback here. ", "a@b.example", true},
        {"the prompt in lower case", "enter your feedback here.", "a@b.example", true},
        {"blanks and line breaks only", " \n\t \n", "a@b.example", true},
        {"e-mail field untouched", "Great app", "Email", true},
        {"e-mail field empty", "Great app", "", true},
        {"e-mail field without text", "Great app", std::nullopt, true},
    };
    // Running count of stored objects; the backend lasts across rows, so a sent row must add
    // exactly one object and a refused row none.
    std::size_t saves = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Banner history is cleared per row so that banners() holds only this row's outcome.
        kits::BannerQueue::defaultQueue().removeAll();
        kits::BannerQueue::defaultQueue().clearHistory();
        form->descriptionField->setText(row.feedback);
        form->emailField->setText(row.email);
        form->sendFeedbackTapped(nullptr);
        main.runUntilIdle();

        const auto saved = client.memory().objects("Feedback");
        if (!row.sent) {
            EXPECT_EQ(saved.size(), saves);
            EXPECT_EQ(banners(), (std::vector{emptyFieldBanner}));
        } else {
            ASSERT_EQ(saved.size(), ++saves);
            const auto& values = saved.back().values;
            EXPECT_EQ(values.at("feedback"), backend::Value(row.feedback));
            // An email field with no text at all leaves the key out of the object, while the
            // prompt "Email" and the empty string are stored as they are.
            if (row.email) {
                ASSERT_TRUE(values.count("email"));
                EXPECT_EQ(values.at("email"), backend::Value(*row.email));
            } else {
                EXPECT_FALSE(values.count("email")) << "absent, not empty";
            }
            // Only the title of the success banner is checked.
            EXPECT_EQ(std::get<0>(banners().at(0)), "Sent");
        }
        // The form itself keeps its texts.
        EXPECT_EQ(form->descriptionField->text(), row.feedback);
        EXPECT_EQ(form->emailField->text(), row.email);
    }
}

// Both taps happen before the queue runs, so the second tap must not be dropped while the first
// save is still pending: two objects and two banners.
TEST_F(FeedbackFormTest, TwoQuickSendsMakeTwoObjects)
{
    ASSERT_TRUE(form);
    form->descriptionField->setText("Please add more cats");
    form->sendFeedbackTapped(nullptr);
    form->sendFeedbackTapped(nullptr);
    main.runUntilIdle();
    EXPECT_EQ(client.memory().objects("Feedback").size(), 2u);
    EXPECT_EQ(banners().size(), 2u);
}

TEST_F(FeedbackFormTest, BeginningToEditClearsOnlyAnExactPrompt)
{
    ASSERT_TRUE(form);
    // Beginning to edit empties a field only when its text equals the prompt exactly; a trailing
    // blank, a missing full stop or no text at all leave it unchanged.
    const struct {
        const char* name;
        std::optional<std::string> email;
        std::optional<std::string> emailAfter;
    } emailCases[] = {
        {"prompt", "Email", ""},
        {"prompt with a blank", "Email ", "Email "},
        {"an address", "me@example.org", "me@example.org"},
        {"no text", std::nullopt, std::nullopt},
    };
    for (const auto& row : emailCases) {
        SCOPED_TRACE(row.name);
        form->emailField->setText(row.email);
        form->textFieldDidBeginEditing(*form->emailField);
        EXPECT_EQ(form->emailField->text(), row.emailAfter);
    }

    const struct {
        const char* text;
        const char* after;
    } textCases[] = {
        {"Enter your feedback here.", ""},
        {"Enter your feedback here", "Enter your feedback here"},
        {"My own words", "My own words"},
    };
    for (const auto& row : textCases) {
        SCOPED_TRACE(row.text);
        form->descriptionField->setText(row.text);
        form->textViewDidBeginEditing(*form->descriptionField);
        EXPECT_EQ(form->descriptionField->text(), row.after);
    }
}

TEST_F(FeedbackFormTest, ReturnMovesFocusToTheTextAndATouchPutsTheKeyboardAway)
{
    ASSERT_TRUE(form);
    // Becoming first responder runs the begin-editing hook, so the email prompt is already gone.
    ASSERT_TRUE(form->emailField->becomeFirstResponder());
    EXPECT_EQ(form->emailField->text(), std::optional<std::string>("")) << "the prompt went as editing began";
    // Enter on the email field hands first responder to the description view, whose own
    // begin-editing hook then clears its prompt.
    form->emailField->pressKey({ui::Key::enter});
    EXPECT_EQ(window->firstResponder(), form->descriptionField.get());
    EXPECT_EQ(form->descriptionField->text(), "") << "the prompt went as editing began";
    // Called directly, the hook also answers true.
    EXPECT_TRUE(form->textFieldShouldReturn(*form->emailField));

    // A touch with an empty touch set and a default event resigns the current first responder and
    // leaves the window with none.
    form->touchesBegan({}, ui::Event{});
    EXPECT_EQ(window->firstResponder(), nullptr);
}

} // namespace
} // namespace settingstest
