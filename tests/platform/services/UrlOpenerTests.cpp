/*
 * Tests how URLs are judged and opened. A parameterised table checks the decision a
 * RecordingUrlOpener records for each URL (web, mail, photo library or refused) and the argv it
 * would start. The DesktopUrlOpener tests start a fake opener script to see the exact argument
 * list and how failures are reported. A final test routes ui::Application::openURL through the
 * installed current opener. Completions are expected only after the virtual main queue runs.
 */
#include "platform/foundation/Console.h"
#include "platform/services/DesktopUrlOpener.h"
#include "platform/services/RecordingUrlOpener.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using services::UrlOpenDecision;
using Kind = UrlOpenDecision::Kind;

// Would run commands if any shell saw it; a URL has no blanks, so $IFS stands in for one.
const std::string shellBait = "https://example.com/a?q=$(touch${IFS}/tmp/wp-pwned);echo`id`|cat&x='1'\"2\"";

// One table row: a URL and the decision kind it should get. PrintTo makes gtest label a failing
// row by its URL.
struct PolicyCase {
    std::string url;
    Kind kind;
    friend void PrintTo(const PolicyCase& c, std::ostream* out) { *out << '"' << c.url << '"'; }
};

class UrlOpenPolicyTable : public testing::TestWithParam<PolicyCase> {};

TEST_P(UrlOpenPolicyTable, DecidesAndRecordsExactlyOpenerAndTarget)
{
    testsupport::VirtualMainQueue main;
    // This path is the folder a photoLibrary decision opens, as the argv check below expects.
    services::RecordingUrlOpener opener("/home/u/Pictures/Wallpapers");
    const auto& c = GetParam();

    std::optional<bool> answered;
    opener.openURL(c.url, [&](bool success) { answered = success; });
    // Checked before the queue runs: the completion must not be called synchronously inside
    // openURL.
    EXPECT_FALSE(answered) << "the completion must come later, on the main queue";
    main.runUntilIdle();

    const auto calls = opener.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].decision.kind, c.kind) << c.url << ": " << calls[0].decision.reason;
    ASSERT_TRUE(answered.has_value());
    // The completion reports success exactly when the decision is not refused, and canOpenURL
    // follows the same rule.
    EXPECT_EQ(*answered, c.kind != Kind::refused);
    EXPECT_EQ(opener.canOpenURL(c.url), c.kind != Kind::refused);
    if (c.kind == Kind::refused) {
        // A refused URL gets an empty argv. Accepted ones start xdg-open with one argument: the
        // folder for the photo library, or the URL unchanged otherwise.
        EXPECT_TRUE(calls[0].decision.argv.empty());
    } else if (c.kind == Kind::photoLibrary) {
        EXPECT_EQ(calls[0].decision.argv,
                  (std::vector<std::string>{"xdg-open", "/home/u/Pictures/Wallpapers"}));
    } else {
        EXPECT_EQ(calls[0].decision.argv, (std::vector<std::string>{"xdg-open", c.url}));
    }
}

// Refused rows cover unsupported schemes, a leading dash that could pass for an option, blanks and
// newlines, a missing host, an empty mailto and empty text. The upper-case HTTPS row shows scheme
// matching ignores case. shellBait counts as web.
INSTANTIATE_TEST_SUITE_P(
    Schemes, UrlOpenPolicyTable,
    testing::Values(
        PolicyCase{"http://example.com/page", Kind::web}, PolicyCase{"https://example.com/terms", Kind::web},
        PolicyCase{"HTTPS://Example.com/", Kind::web}, PolicyCase{"mailto:support@example.com", Kind::mail},
        PolicyCase{"photos-redirect://", Kind::photoLibrary}, PolicyCase{"file:///etc/passwd", Kind::refused},
        PolicyCase{"javascript:alert(1)", Kind::refused},
        PolicyCase{"itms-apps://apps.example.com/id1", Kind::refused},
        PolicyCase{"myapp://open", Kind::refused}, PolicyCase{"-https://example.com", Kind::refused},
        PolicyCase{"--help", Kind::refused}, PolicyCase{"https://exa mple.com", Kind::refused},
        PolicyCase{"https://example.com\n--new-window", Kind::refused},
        PolicyCase{"https:///no-host", Kind::refused}, PolicyCase{"mailto:", Kind::refused},
        PolicyCase{"", Kind::refused}, PolicyCase{shellBait, Kind::web}));

// A stand-in for xdg-open that writes each argument it received, NUL-terminated, to a file.
class FakeOpener {
public:
    // Writes a shell script that prints $0 and each argument, NUL-terminated, into the argv file
    // and then exits with exitStatus. NUL separators keep arguments containing blanks, quotes or
    // newlines distinct.
    explicit FakeOpener(const testsupport::TemporaryDirectory& dir, int exitStatus = 0)
        : program_(dir / "fake-open"), output_(dir / "argv")
    {
        testsupport::writeScript(program_, "printf '%s\\0' \"$0\" \"$@\" > '" + output_.string() +
                                               "'\nexit " + std::to_string(exitStatus));
    }
    std::string program() const { return program_.string(); }
    // The argv file exists only once the script has run, which is how a test tells that the opener
    // was never started.
    bool ran() const { return std::filesystem::exists(output_); }
    std::vector<std::string> arguments() const
    {
        std::ifstream in(output_, std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        // Splits the file at each NUL; the first field is the script's own path and is dropped
        // below.
        while (std::getline(in, arg, '\0')) {
            args.push_back(arg);
        }
        if (!args.empty()) {
            args.erase(args.begin()); // $0, the script's own path
        }
        return args;
    }

private:
    std::filesystem::path program_;
    std::filesystem::path output_;
};

// Opens the URL and spins the current main queue until the completion has run, with 10.0 as the
// limit passed to runUntil. nullopt means no answer came within it.
std::optional<bool> openAndWait(services::UrlOpener& opener, const std::string& url)
{
    std::optional<bool> answered;
    opener.openURL(url, [&](bool success) { answered = success; });
    dispatch::MainQueue::current().runUntil([&] { return answered.has_value(); }, 10.0);
    return answered;
}

TEST(DesktopUrlOpener, StartsTheOpenerWithTheUrlAsItsOnlyArgumentAndNoShell)
{
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory dir;
    FakeOpener fake(dir);
    // The second argument supplies the photo library folder, which this test never opens.
    services::DesktopUrlOpener opener(fake.program(), [&] { return dir / "photos"; });

    EXPECT_EQ(openAndWait(opener, shellBait), true);
    EXPECT_EQ(fake.arguments(), std::vector<std::string>{shellBait});
    // The marker file is absent, so the URL reached the fake opener only as a plain argument.
    EXPECT_FALSE(std::filesystem::exists("/tmp/wp-pwned"));
}

TEST(DesktopUrlOpener, PhotoLibraryOpensTheFolderAndCreatesIt)
{
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory dir;
    FakeOpener fake(dir);
    services::DesktopUrlOpener opener(fake.program(), [&] { return dir / "Pictures" / "Wallpapers"; });

    EXPECT_EQ(openAndWait(opener, "photos-redirect://"), true);
    EXPECT_EQ(fake.arguments(), std::vector<std::string>{(dir / "Pictures" / "Wallpapers").string()});
    // The folder did not exist before the call, so opening the photo library created it before
    // passing it on.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Pictures" / "Wallpapers"));
}

TEST(DesktopUrlOpener, FailuresReportFalse)
{
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory dir;
    FakeOpener failing(dir, 3);
    services::DesktopUrlOpener refusingOpener(failing.program(), [&] { return dir.path(); });
    services::DesktopUrlOpener missingOpener((dir / "no-such-opener").string(), [&] { return dir.path(); });

    // A refused URL answers false without starting the program.
    EXPECT_EQ(openAndWait(refusingOpener, "javascript:alert(1)"), false);
    EXPECT_FALSE(failing.ran()) << "a refused URL must never reach the opener";
    // Capture starts here so the failure line for the non-zero exit can be checked.
    foundation::Console::Capture console;
    EXPECT_EQ(openAndWait(refusingOpener, "https://example.com"), false);
    EXPECT_TRUE(failing.ran());
    EXPECT_TRUE(console.contains("cannot open URL: " + failing.program() + " exited with status 3"))
        << "the failure is on the console, with the opener and its status";
    EXPECT_EQ(openAndWait(missingOpener, "https://example.com"), false);
    // canOpenURL is false even for an accepted URL here, because the opener program itself is
    // missing.
    EXPECT_FALSE(missingOpener.canOpenURL("https://example.com"));
}

} // namespace

#include "platform/ui/Application.h"

namespace {

TEST(ApplicationOpenURL, RoutesThroughTheCurrentOpenerAndAnswersOnTheMainQueue)
{
    testsupport::VirtualMainQueue main;
    auto recorder = std::make_shared<services::RecordingUrlOpener>();
    // setCurrent returns the opener it replaces, which is put back at the end.
    auto previous = services::UrlOpener::setCurrent(recorder);
    auto& application = ui::Application::shared();

    std::vector<bool> answers;
    for (const char* text : {"https://example.com/terms", "javascript:alert(1)", "photos-redirect://"}) {
        application.openURL(*foundation::URL::create(text), {}, [&](bool success) {
            EXPECT_TRUE(main.queue().isMainThread());
            answers.push_back(success);
        });
    }
    // A null completion is allowed; the URL is still opened and recorded.
    application.openURL(*foundation::URL::create("https://example.com/a"), {}, nullptr);
    main.runUntilIdle();

    // openedURLs lists only the accepted URLs, in order, including the one opened without a
    // completion.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(recorder->openedURLs(),
              (std::vector<std::string>{"https://example.com/terms", "photos-redirect://",
                                        "https://example.com/a"}));
    EXPECT_TRUE(application.canOpenURL(*foundation::URL::create("mailto:a@b.example")));
    EXPECT_FALSE(application.canOpenURL(*foundation::URL::create("file:///etc/passwd")));
    services::UrlOpener::setCurrent(previous);
}

} // namespace
