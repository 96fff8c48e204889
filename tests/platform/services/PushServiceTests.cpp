/*
 * Tests a push service that makes a device token once for each data folder, keeps it in a file
 * there, replaces an unreadable token file and reports that once on the console, and passes
 * failures to the completion as errors.
 */
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/services/PushService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using services::PushService;

foundation::Result<ui::DeviceToken> registerAndWait(dispatch::MainQueue& queue, PushService& service)
{
    // The answer comes on a worker thread; like the application object, hop to the main queue.
    std::optional<foundation::Result<ui::DeviceToken>> answer;
    service.registerDevice([&](foundation::Result<ui::DeviceToken> result) {
        // The result is moved into a task on the main queue, so answer is only written on the
        // thread that polls it.
        queue.async([&answer, result = std::move(result)] { answer = result; });
    });
    bool answered = queue.runUntil([&] { return answer.has_value(); }, 10.0);
    if (!answered) {
        // A timeout becomes an error result, so callers find it through ok() like any other
        // failure.
        return foundation::Error{"no answer"};
    }
    return *answer;
}

TEST(PushServiceTests, tokenIsMadeOnceAndKeptForTheInstallation)
{
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory folder;
    auto first = registerAndWait(main.queue(), *std::make_shared<PushService>(folder / "data"));
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first->size(), PushService::tokenSize);

    auto again = registerAndWait(main.queue(), *std::make_shared<PushService>(folder / "data"));
    ASSERT_TRUE(again.ok());
    // A second service on the same folder reads the stored token instead of making a new one.
    EXPECT_EQ(*again, *first) << "the same token in the next run";

    testsupport::TemporaryDirectory otherInstallation;
    auto other = registerAndWait(main.queue(), *std::make_shared<PushService>(otherInstallation.path()));
    ASSERT_TRUE(other.ok());
    // A different data folder gets its own token.
    EXPECT_NE(*other, *first);
}

TEST(PushServiceTests, malformedTokenFileIsReplacedAndReported)
{
    testsupport::TemporaryDirectory folder;
    for (const char* contents :
         {"", "abc", "not hex at all, but exactly sixty-four characters long ........"}) {
        SCOPED_TRACE(contents);
        ASSERT_TRUE(foundation::File::writeAtomically(folder / PushService::fileName, contents).ok());
        foundation::Console::Capture console;
        auto token = std::make_shared<PushService>(folder.path())->deviceToken();
        ASSERT_TRUE(token.ok());
        EXPECT_EQ(token->size(), PushService::tokenSize);
        // Exactly one console line reports the replacement.
        EXPECT_EQ(console.lines().size(), 1u);
        // The replacement is kept: a fresh service on the folder reads back the same token.
        EXPECT_EQ(*std::make_shared<PushService>(folder.path())->deviceToken(), *token);
    }
}

TEST(PushServiceTests, failuresAreAnswersNotCrashes)
{
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory folder;
    auto service = std::make_shared<PushService>(folder.path());
    service->setFailure(foundation::Error{"push registration refused", 5});
    auto refused = registerAndWait(main.queue(), *service);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "push registration refused");
    // A refused registration stores no token file.
    EXPECT_FALSE(std::filesystem::exists(folder / PushService::fileName));

    service->setFailure(std::nullopt);
    EXPECT_TRUE(registerAndWait(main.queue(), *service).ok());

    // A data folder that is a file cannot keep a token.
    ASSERT_TRUE(foundation::File::writeAtomically(folder / "blocked", "x").ok());
    // The data folder path is a regular file, so the token cannot be stored and the error must say
    // so.
    auto blocked = registerAndWait(main.queue(), *std::make_shared<PushService>(folder / "blocked"));
    ASSERT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error().message.find("cannot keep the token"), std::string::npos)
        << blocked.error().message;
}

} // namespace
