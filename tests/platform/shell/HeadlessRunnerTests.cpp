/*
 * Runs HeadlessRunner against a small test application built with ApplicationFolder. Its
 * GreetingScreen storyboard has labels and buttons wired to actions that print to the console,
 * present alerts, show a banner, probe the network or start delayed background work. Each test
 * writes Greeting.json, feeds a script of commands such as tap, wait, type, key, expect and
 * screenshot, and checks the exit status with the captured standard error. The cases cover passing
 * runs, failure messages with the view tree, what counts as on screen, screenshot modes,
 * text-editing keys, the offline network switch and launch errors.
 */
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/Console.h"
#include "platform/graphics/Image.h"
#include "platform/kits/Banner.h"
#include "platform/kits/BannerQueue.h"
#include "platform/services/ReachabilityProbe.h"
#include "platform/shell/HeadlessRunner.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/shell/ApplicationFolder.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Greets on the console and asks a question when its button is tapped.
class GreetingScreen : public ui::ViewController {
public:
    // Prints before presenting, so one wait lets a script expect both the console line and the
    // alert. The Fine action prints its own line only when tapped.
    void greet()
    {
        foundation::Console::print("greeted");
        auto alert = ui::AlertController::create("Hello", "Tapped", ui::AlertControllerStyle::alert);
        alert->addAction(
            ui::AlertAction::create("Fine", ui::AlertActionStyle::defaultStyle,
                                    [](ui::AlertAction&) { foundation::Console::print("fine"); }));
        present(alert, true);
    }

    // An alert that is presented but never seen: its view stays transparent.
    void greetUnseen()
    {
        auto alert = ui::AlertController::create("Unseen", "Presented", ui::AlertControllerStyle::alert);
        // Presented without animation and then made fully transparent, so the alert is in the
        // hierarchy but nothing of it is drawn.
        present(alert, false);
        alert->view()->setAlpha(0);
    }

    void notify()
    {
        // The banner joins the default queue, which run() empties before each run.
        kits::Banner::create("Hi", "A banner")
            ->show(kits::QueuePosition::back, kits::BannerPosition::top, nullptr, shared_from_this());
    }

    void probeNetwork()
    {
        services::ReachabilityFlags flags = 0;
        sockaddr_in zero{};
        zero.sin_family = AF_INET;
        // A determined answer is needed as well as the reachable flag; an undetermined probe
        // prints "offline".
        const bool known = services::ReachabilityProbe::createWithAddress(zero)->getFlags(flags);
        foundation::Console::print(known && (flags & services::reachabilityFlagReachable) ? "online"
                                                                                          : "offline");
    }

    // Real background work, asked for a moment after the tap, whose answer starts a short animation:
    // a page that loads after a delay and then fades in.
    void fetch()
    {
        // Timeline: 0.1 s on the main queue, 300 ms of real sleep on a worker, then "answered",
        // and 0.2 s later "faded in". Each hop captures the shared main queue so later steps post
        // back to the same queue.
        auto main = dispatch::MainQueue::currentShared();
        main->asyncAfter(0.1, [main] {
            dispatch::WorkerPool::shared().async([main] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                main->async([main] {
                    foundation::Console::print("answered");
                    main->asyncAfter(0.2, [] { foundation::Console::print("faded in"); });
                });
            });
        });
    }
};

// Secret is hidden and Below sits at y 900, beyond the 844-point height the screenshot test
// expects, so neither counts as visible text.
constexpr const char* storyboard = R"({
  "initialScene": "greeting",
  "scenes": [
    { "name": "greeting", "class": "GreetingScreen",
      "view": { "class": "View", "properties": { "backgroundColor": "white" },
        "subviews": [
          { "class": "Label", "properties": { "text": "Welcome", "frame": [20, 100, 200, 40] } },
          { "class": "Label", "properties": { "text": "Secret", "hidden": true, "frame": [20, 140, 200, 40] } },
          { "class": "Label", "properties": { "text": "Below", "frame": [20, 900, 200, 40] } },
          { "class": "Button",
            "properties": { "identifier": "go", "title": "Go", "frame": [20, 200, 200, 44],
                            "backgroundColor": "#FF8000" },
            "actions": { "touchUpInside": "greet" } },
          { "class": "Button",
            "properties": { "identifier": "fetch", "title": "Fetch", "frame": [20, 300, 200, 44] },
            "actions": { "touchUpInside": "fetch" } },
          { "class": "Button", "properties": { "identifier": "unseen", "frame": [20, 400, 200, 44] },
            "actions": { "touchUpInside": "greetUnseen" } },
          { "class": "Button", "properties": { "identifier": "notify", "frame": [20, 500, 200, 44] },
            "actions": { "touchUpInside": "notify" } },
          { "class": "Button", "properties": { "identifier": "probe", "frame": [20, 600, 200, 44] },
            "actions": { "touchUpInside": "probeNetwork" } } ] } } ]
})";

class HeadlessRunnerTests : public testing::Test {
protected:
    void write(const std::string& name, std::string_view text) { folder_.write(name, text); }

    // The exit status, with standard error in `errors`.
    int run(std::optional<std::string> script, bool offline = false)
    {
        // The default banner queue is process-wide, so it is emptied and its history cleared
        // before every run. Otherwise banners from an earlier run would appear in the next run's
        // "banners of the run".
        kits::BannerQueue::defaultQueue().removeAll();
        kits::BannerQueue::defaultQueue().clearHistory();
        shell::ShellOptions options;
        options.headless = true;
        options.offline = offline;
        if (script) {
            // The runner takes a script path, so the text becomes a file in the application
            // folder.
            write("script.txt", *script);
            options.script = folder_ / "script.txt";
        }
        // A fresh runner per call on the same application object. Standard error is captured only
        // around run(), so `errors` holds just this run's messages.
        shell::HeadlessRunner runner(application_, options);
        testing::internal::CaptureStderr();
        const int status = runner.run();
        errors = testing::internal::GetCapturedStderr();
        return status;
    }

    // Registers GreetingScreen under the class name the storyboard uses and binds each button's
    // action name to its method.
    shelltest::ApplicationFolder folder_{"Greeting", [](ui::ClassRegistry& registry) {
                                             registry.addController<GreetingScreen>("GreetingScreen")
                                                 .action("greet", &GreetingScreen::greet)
                                                 .action("fetch", &GreetingScreen::fetch)
                                                 .action("greetUnseen", &GreetingScreen::greetUnseen)
                                                 .action("notify", &GreetingScreen::notify)
                                                 .action("probeNetwork", &GreetingScreen::probeNetwork);
                                         }};
    ui::Application application_;
    std::string errors;
};

TEST_F(HeadlessRunnerTests, runsTheScriptAgainstTheMainInterface)
{
    write("Greeting.json", storyboard);
    // The screenshot goes into a subfolder that does not exist yet.
    const std::string shot = (folder_ / "shots/greeting.png").string();
    EXPECT_EQ(run("tap go\n"
                  "wait 0.5\n"
                  "expect console greeted\n"
                  "expect alert Hello\n"
                  "screenshot " +
                  shot +
                  "\n"
                  "tap Fine\n"
                  "wait 0.5\n"
                  "expect console fine\n"),
              0)
        << errors;
    auto image = graphics::Image::load(shot);
    ASSERT_TRUE(image) << image.error().message;
    // 390 by 844 points at scale 3, the phone size the runner renders.
    EXPECT_EQ((*image)->pixelWidth(), 390 * 3);
    EXPECT_EQ((*image)->pixelHeight(), 844 * 3);
}

// A screenshot is the user's file: its mode follows their umask, not the private mode of settings.
TEST_F(HeadlessRunnerTests, screenshotsTakeTheModeTheUmaskGives)
{
    write("Greeting.json", storyboard);
    // Each mask takes its bits out of 0666: 022 gives 0644, 027 gives 0640 and 002 gives 0664.
    for (const mode_t mask : {022, 027, 002}) {
        const fs::path shot = folder_ / ("shot-" + std::to_string(mask) + ".png");
        // The umask is process-wide, so the previous one is restored right after the run, before
        // any assertion can leave the loop.
        const mode_t previous = ::umask(mask);
        const int status = run("screenshot " + shot.string() + "\n");
        ::umask(previous);
        ASSERT_EQ(status, 0) << errors;
        // std::oct makes the failure message show the mask in octal.
        EXPECT_EQ(fs::status(shot).permissions(), fs::perms(0666 & ~mask)) << "umask 0" << std::oct << mask;
    }
}

TEST_F(HeadlessRunnerTests, backgroundWorkTakesNoVirtualTimeSoOneWaitSeesWhatItsAnswerStarts)
{
    write("Greeting.json", storyboard);
    EXPECT_EQ(run("tap fetch\n"
                  "wait 0.5\n"
                  "expect console answered\n"
                  "expect console faded in\n"),
              0)
        << errors;
}

TEST_F(HeadlessRunnerTests, aFailedExpectationSaysWhatWasOnScreen)
{
    write("Greeting.json", storyboard);
    const std::pair<const char*, const char*> cases[] = {
        {"expect alert Hello", "no alert titled \"Hello\""},
        {"expect console greeted", "no console line contains \"greeted\""},
        {"expect banner Saved", "no banner titled \"Saved\" is on screen (banners of the run: none)"},
        {"expect text Goodbye", "no visible view shows the text \"Goodbye\""},
        {"expect no text Welcome", "the text \"Welcome\" is on screen"},
        {"tap missing", "no visible view has the identifier or text \"missing\""},
        {"type abc", "nothing on screen takes text"},
        {"key ctrl+v", "nothing on screen takes text"},
    };
    for (const auto& [line, reason] : cases) {
        EXPECT_EQ(run(std::string("wait 0.1\n") + line + "\n"), 1) << line;
        EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
        EXPECT_NE(errors.find(reason), std::string::npos) << errors;
        // Every failure message also lists the visible Welcome label and a dump of the view tree.
        EXPECT_NE(errors.find("\"Welcome\" (Label)"), std::string::npos) << errors;
        EXPECT_NE(errors.find("View tree:"), std::string::npos) << errors;
    }
}

TEST_F(HeadlessRunnerTests, keysEditSelectCopyAndPasteInTheMiddleOfTheText)
{
    write("Greeting.json", R"({
  "initialScene": "greeting",
  "scenes": [
    { "name": "greeting", "class": "GreetingScreen",
      "view": { "class": "View", "properties": { "backgroundColor": "white" },
        "subviews": [
          { "class": "TextField",
            "properties": { "identifier": "name", "text": "Grüße world", "frame": [20, 100, 300, 40] } },
          { "class": "TextView",
            "properties": { "identifier": "notes", "text": "", "frame": [20, 200, 300, 200] } } ] } } ]
})");
    // Trace: "Grüße world" has 11 characters; end then six lefts leave the cursor after "Grüße".
    // Two backspaces remove e and ß, and typing gives "Grüsse world". shift+left selects the final
    // e, and delete leaves "Grüss world" with the cursor at 5. shift+home and ctrl+c copy "Grüss",
    // which is pasted at the end. This only works if cursor moves count characters rather than
    // UTF-8 bytes.
    EXPECT_EQ(run("tap name\n"
                  "key end\n"
                  "key left\n"
                  "key left\n"
                  "key left\n"
                  "key left\n"
                  "key left\n"
                  "key left\n"
                  "key backspace\n"
                  "key backspace\n"
                  "type sse\n"
                  "expect text \"Grüsse world\"\n"
                  "key shift+left\n"
                  "key delete\n"
                  "expect text \"Grüss world\"\n"
                  "key shift+home\n"
                  "key ctrl+c\n"
                  "key end\n"
                  "key ctrl+v\n"
                  "expect text \"Grüss worldGrüss\"\n"
                  "key ctrl+a\n"
                  "key ctrl+x\n"
                  "expect no text \"Grüss worldGrüss\"\n"
                  "tap notes\n"
                  "key ctrl+v\n"
                  "key home\n"
                  "type \"again \"\n"
                  "expect text \"again Grüss worldGrüss\"\n"),
              0)
        << errors;
}

TEST_F(HeadlessRunnerTests, screenChecksHoldOnlyForWhatIsDrawnNow)
{
    write("Greeting.json", storyboard);
    // Secret is hidden and Below is off screen, so "expect no text" passes for both, while Welcome
    // and the Go button's title count as shown.
    const struct {
        const char* script;
        const char* failure; // none: the script passes
    } cases[] = {
        {"expect text Welcome\nexpect text Go\nexpect no text Secret\nexpect no text Below\n", nullptr},
        {"expect text Secret\n", "no visible view shows the text \"Secret\""},
        {"expect text Below\n", "no visible view shows the text \"Below\""},
        {"tap unseen\nwait 0.5\n", nullptr},
        {"tap unseen\nwait 0.5\nexpect alert Unseen\n",
         "the alert titled \"Unseen\" is presented but its title is not on screen"},
        {"tap unseen\nwait 0.5\nexpect text Presented\n", "no visible view shows the text \"Presented\""},
        {"tap go\nwait 0.5\nexpect alert Hello\nexpect text Tapped\nexpect text Fine\n", nullptr},
        {"tap notify\nwait 0.5\nexpect banner Hi\nexpect text A banner\n", nullptr},
        // Five seconds on screen, then it slides away: the run showed it, the screen no longer does.
        {"tap notify\nwait 6\nexpect banner Hi\n",
         "no banner titled \"Hi\" is on screen (banners of the run: \"Hi\")"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.script);
        // The exit status is 1 exactly for rows that name a failure, and that text must appear in
        // standard error.
        EXPECT_EQ(run(row.script), row.failure ? 1 : 0) << errors;
        if (row.failure) {
            EXPECT_NE(errors.find(row.failure), std::string::npos) << errors;
        }
    }
}

TEST_F(HeadlessRunnerTests, theNetworkIsOfflineFromTheStartUntilTheScriptBringsItBack)
{
    write("Greeting.json", storyboard);
    // offline true starts the run with the network off until a "network online" line. "network
    // offline" turns it off in a run that started online.
    const struct {
        bool offline;
        const char* script;
        const char* printed;
    } cases[] = {
        {true, "tap probe\n", "offline"},
        {true, "network online\ntap probe\n", "online"},
        {false, "network offline\ntap probe\n", "offline"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.script);
        ASSERT_EQ(run(std::string(row.script) + "expect console " + row.printed + "\n", row.offline), 0)
            << errors;
    }
    // The runner puts the process's network back when it goes.
    auto previous = services::ReachabilityProbe::setFlagsSource({});
    // The swap returns what was installed. An empty result shows that no source from the runs is
    // left behind; this call also leaves an empty source installed.
    EXPECT_FALSE(previous);
}

TEST_F(HeadlessRunnerTests, withoutAScriptLaunchesAndExits)
{
    write("Greeting.json", storyboard);
    // With no script the runner only launches the main interface and returns 0.
    EXPECT_EQ(run(std::nullopt), 0) << errors;
}

TEST_F(HeadlessRunnerTests, aMissingMainInterfaceOrABadScriptIsAClearError)
{
    // Greeting.json is not written yet, so loading the storyboard named in Info.json fails with
    // status 1.
    EXPECT_EQ(run(std::nullopt), 1);
    EXPECT_NE(errors.find("cannot load the main interface \"Greeting\""), std::string::npos) << errors;

    write("Greeting.json", storyboard);
    EXPECT_EQ(run("wait\n"), 1);
    EXPECT_NE(errors.find("line 1: wait needs seconds"), std::string::npos) << errors;
}

} // namespace
