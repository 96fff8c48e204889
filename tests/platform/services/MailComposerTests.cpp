/*
 * Tests the mail composer view controller over a pluggable MailHandler. presentComposer fills in
 * the subject, body and recipient and shows the composer on a ScreenFixture. The test then leaves
 * it by sending or through the cancel sheet, and RecordingDelegate collects each result and error
 * and dismisses the composer. RecordingMailHandler records sent messages and drafts and can be
 * told to fail, and OutboxMailHandler writes one file for each message. settle drives the
 * virtual-clock main queue and waits on the handler's real background work until the delegate
 * hears back.
 */
#include "platform/services/MailComposeViewController.h"
#include "platform/services/OutboxMailHandler.h"
#include "platform/services/RecordingMailHandler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "tests/platform/services/ScreenFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using services::MailComposeResult;
using services::MailComposeViewController;

class RecordingDelegate : public services::MailComposeViewControllerDelegate {
public:
    void mailComposeController(MailComposeViewController& controller, MailComposeResult result,
                               const std::optional<foundation::Error>& error) override
    {
        // Results and errors are pushed in step, so errors[i] belongs to results[i].
        results.push_back(result);
        errors.push_back(error);
        controller.dismiss(true);
    }
    std::vector<MailComposeResult> results;
    std::vector<std::optional<foundation::Error>> errors;
};

const std::string supportBody = "\n\n\nDrym - Wallpapers\nVersion: 1.0.0\n12\nx86_64\n";

class MailComposerTest : public testing::Test {
public:
    std::shared_ptr<MailComposeViewController> presentComposer(std::shared_ptr<services::MailHandler> handler)
    {
        auto composer = MailComposeViewController::create(std::move(handler));
        composer->setMailComposeDelegate(delegate);
        composer->setSubject("Description");
        composer->setMessageBody(supportBody, false);
        composer->setToRecipients({"support@wallpapers.example.com"});
        screen.root->present(composer, true);
        screen.main.runUntilIdle();
        return composer;
    }
    // Animations move on the virtual clock; the handler's work is real background work.
    void settle(const std::function<bool()>& done)
    {
        // The first run lets the animation finish; the wait gives the handler's thread up to 10
        // seconds; the last run lets the delegate's dismissal complete.
        screen.main.runUntilIdle();
        EXPECT_TRUE(screen.main.queue().runUntil(done, 10.0));
        screen.main.runUntilIdle();
    }
    std::shared_ptr<ui::AlertController>
    shownAlert(const std::shared_ptr<MailComposeViewController>& composer)
    {
        // Empty when nothing is presented or the presented controller is not an alert.
        return std::dynamic_pointer_cast<ui::AlertController>(composer->presentedViewController());
    }

    servicestest::ScreenFixture screen;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(MailComposerTest, EveryWayOutGivesItsResultExactlyOnce)
{
    struct Case {
        std::string name;
        std::function<void(MailComposerTest&, MailComposeViewController&)> leave;
        bool handlerFails;
        MailComposeResult result;
        std::size_t sent, drafts;
    };
    // cancel() does not end the composer; it presents a sheet offering Delete Draft, Save Draft
    // and Cancel, and the returned step taps the named one.
    const auto tapInSheet = [](const std::string& title) {
        return [title](MailComposerTest& test, MailComposeViewController& composer) {
            composer.cancel();
            test.screen.main.runUntilIdle();
            auto sheet = std::dynamic_pointer_cast<ui::AlertController>(composer.presentedViewController());
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->actionTitles(),
                      (std::vector<std::string>{"Delete Draft", "Save Draft", "Cancel"}));
            ASSERT_TRUE(sheet->tapAction(title));
        };
    };
    const auto tapSend = [](MailComposerTest& test, MailComposeViewController& composer) {
        auto send = composer.view()->viewWithIdentifier("mail.send");
        test.screen.window->sendTap(
            send->convertPointToView({send->bounds().midX(), send->bounds().midY()}, nullptr));
    };
    // sent and drafts count what the handler recorded; a failing handler records neither, and
    // Delete Draft leaves nothing with the handler.
    const std::vector<Case> cases = {
        {"send", tapSend, false, MailComposeResult::sent, 1, 0},
        {"send fails", tapSend, true, MailComposeResult::failed, 0, 0},
        {"delete draft", tapInSheet("Delete Draft"), false, MailComposeResult::cancelled, 0, 0},
        {"save draft", tapInSheet("Save Draft"), false, MailComposeResult::saved, 0, 1},
        {"save draft fails", tapInSheet("Save Draft"), true, MailComposeResult::failed, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh delegate for each pass; presentComposer reads the member when called, so the new
        // one is the one installed.
        delegate = std::make_shared<RecordingDelegate>();
        auto handler = std::make_shared<services::RecordingMailHandler>();
        if (c.handlerFails) {
            handler->failWith(foundation::Error{"no mail program answered"});
        }
        auto composer = presentComposer(handler);
        c.leave(*this, *composer);
        settle([&] { return !delegate->results.empty(); });

        // Whatever else is tapped afterwards, nothing more is reported.
        EXPECT_FALSE(composer->send());
        composer->deleteDraft();
        composer->saveDraft();
        composer->cancel();
        screen.main.runUntilIdle();

        ASSERT_EQ(delegate->results.size(), 1u);
        EXPECT_EQ(delegate->results[0], c.result);
        EXPECT_EQ(static_cast<int>(delegate->results[0]),
                  static_cast<int>(c.result)); // 0 cancelled, 1 saved, 2 sent, 3 failed
        // Only a failing handler produces an error beside the result.
        EXPECT_EQ(delegate->errors[0].has_value(), c.handlerFails);
        EXPECT_EQ(handler->sent().size(), c.sent);
        EXPECT_EQ(handler->drafts().size(), c.drafts);
        EXPECT_EQ(screen.window->topViewController(), screen.root) << "the delegate dismissed the composer";
    }
}

TEST_F(MailComposerTest, PrefilledMessageIsShownAndWrittenToTheOutbox)
{
    testsupport::TemporaryDirectory dir;
    auto composer = presentComposer(std::make_shared<services::OutboxMailHandler>(dir / "outbox"));
    auto to = std::dynamic_pointer_cast<ui::TextField>(composer->view()->viewWithIdentifier("mail.to"));
    auto subject =
        std::dynamic_pointer_cast<ui::TextField>(composer->view()->viewWithIdentifier("mail.subject"));
    ASSERT_TRUE(to && subject);
    EXPECT_EQ(to->text(), "support@wallpapers.example.com");
    EXPECT_EQ(subject->text(), "Description");

    ASSERT_TRUE(composer->send());
    settle([&] { return !delegate->results.empty(); });
    ASSERT_EQ(delegate->results, std::vector<MailComposeResult>{MailComposeResult::sent});

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "outbox")) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\r\nTo: support@wallpapers.example.com\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nSubject: Description\r\n"), std::string::npos);
    // Five CR LF pairs: the end of the last header line, the empty line that closes the headers,
    // and the body's three leading LFs written as CR LF.
    EXPECT_NE(text.find("\r\n\r\n\r\n\r\n\r\nDrym - Wallpapers\r\nVersion: 1.0.0\r\n12\r\nx86_64\r\n"),
              std::string::npos);
}

TEST_F(MailComposerTest, ARefusedMessageStaysOpenForFixing)
{
    auto handler = std::make_shared<services::RecordingMailHandler>();
    auto composer = presentComposer(handler);
    // A CR LF in the subject would start a new header line, so send refuses it at once and shows
    // an alert instead of reporting to the delegate.
    composer->setSubject("Hello\r\nBcc: everyone@example.com");
    EXPECT_FALSE(composer->send());
    screen.main.runUntilIdle();
    auto alert = shownAlert(composer);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Cannot Send Mail");
    ASSERT_TRUE(alert->tapAction("OK"));
    screen.main.runUntilIdle();
    // After OK the composer stays presented with no result, so the message can still be corrected.
    EXPECT_TRUE(delegate->results.empty());
    EXPECT_TRUE(handler->sent().empty());

    // Recipients set in code are taken one address per entry, so a comma inside one entry is
    // refused.
    composer->setToRecipients({"support@wallpapers.example.com, other@example.com"});
    composer->setSubject("Hello");
    EXPECT_FALSE(composer->send()) << "one recipient entry holding two addresses is refused";
    screen.main.runUntilIdle();
    ASSERT_TRUE(shownAlert(composer));
    ASSERT_TRUE(shownAlert(composer)->tapAction("OK"));
    screen.main.runUntilIdle();

    // Typed by the user, a comma separates recipients.
    auto to = std::dynamic_pointer_cast<ui::TextField>(composer->view()->viewWithIdentifier("mail.to"));
    // Text typed into the To field is split into separate recipients; here the separator is a
    // semicolon, and the two recipients expected below show it splits.
    to->setText("support@wallpapers.example.com; other@example.com");
    ASSERT_TRUE(composer->send());
    settle([&] { return !delegate->results.empty(); });
    EXPECT_EQ(delegate->results, std::vector<MailComposeResult>{MailComposeResult::sent});
    ASSERT_EQ(handler->sent().size(), 1u);
    EXPECT_EQ(handler->sent()[0].toRecipients,
              (std::vector<std::string>{"support@wallpapers.example.com", "other@example.com"}));
    EXPECT_EQ(handler->sent()[0].subject, "Hello");
}

TEST(MailComposeViewController, CanSendMailFollowsTheHandler)
{
    // Built unavailable; canSendMail asks the current handler on each call, so switching
    // availability changes the answer.
    auto handler = std::make_shared<services::RecordingMailHandler>(false);
    auto previous = services::MailHandler::setCurrent(handler);
    EXPECT_FALSE(MailComposeViewController::canSendMail());
    handler->setAvailable(true);
    EXPECT_TRUE(MailComposeViewController::canSendMail());
    // Puts the earlier handler back so later tests see the one they expect.
    services::MailHandler::setCurrent(previous);
}

} // namespace
