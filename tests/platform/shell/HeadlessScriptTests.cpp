/*
 * Tests the shell's script reader and its command-line reader. parseScript turns script text into
 * a list of commands, or fails with one message that names the line. describe writes a command
 * back as a line of script, so the tests compare parsed commands as text and check a few parsed
 * fields directly. ShellOptions::parse reads an argv array into flags and settings. Each reader is
 * tested on accepted input and on input it must refuse.
 */
#include "platform/shell/HeadlessScript.h"
#include "platform/shell/ShellOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessScriptTests, readsEveryCommand)
{
    auto commands = shell::parseScript("# a comment\n"
                                       "\n"
                                       "tap save\n"
                                       "tap 12.5 40\n"
                                       "tap \"Not now\"\n"
                                       "swipe left\n"
                                       "swipe right\n"
                                       "type Hello world\n"
                                       "return\n"
                                       "wait 1.5\n"
                                       "screenshot out/gallery.png\n"
                                       "expect console Device token\n"
                                       "expect banner Saved\n"
                                       "expect alert \"Enjoying the app?\"\n"
                                       "expect photo\n"
                                       "expect photos 3\n"
                                       "expect text \"Wallpaper saved\"\n"
                                       "expect no text No Internet Connection\n"
                                       "network offline\n"
                                       "network online\n");
    ASSERT_TRUE(commands) << commands.error().message;
    // describe quotes free text (a label, typed text, an expected message) but not numbers,
    // directions or file paths, so the quotes show which arguments were read as text.
    const std::vector<std::string> expected = {
        "line 3: tap \"save\"",
        "line 4: tap 12.5 40",
        "line 5: tap \"Not now\"",
        "line 6: swipe left",
        "line 7: swipe right",
        "line 8: type \"Hello world\"",
        "line 9: return",
        "line 10: wait 1.5",
        "line 11: screenshot out/gallery.png",
        "line 12: expect console \"Device token\"",
        "line 13: expect banner \"Saved\"",
        "line 14: expect alert \"Enjoying the app?\"",
        "line 15: expect photo",
        "line 16: expect photos 3",
        "line 17: expect text \"Wallpaper saved\"",
        "line 18: expect no text \"No Internet Connection\"",
        "line 19: network offline",
        "line 20: network online",
    };
    ASSERT_EQ(commands->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shell::describe((*commands)[i]), expected[i]);
    }
    // Index 1 is "tap 12.5 40", read as a point; 7 is "wait 1.5"; 13 is "expect photos 3"; 16 and
    // 17 are the two network lines.
    EXPECT_EQ((*commands)[1].point->y, 40);
    EXPECT_DOUBLE_EQ((*commands)[7].seconds, 1.5);
    EXPECT_EQ((*commands)[13].count, 3);
    EXPECT_FALSE((*commands)[16].online);
    EXPECT_TRUE((*commands)[17].online);
}

TEST(HeadlessScriptTests, refusesLinesThatDoNotReadNamingTheLine)
{
    // Messages are matched as substrings, so a short fragment like "tap needs" accepts any longer
    // wording. The ranges are inclusive: counts from 0 to 1000000, seconds from 0 to 3600, and
    // coordinates from -10000 to 10000.
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "unknown command \"jump\""},
        {"tap", "tap needs"},
        {"swipe up", "swipe goes left or right"},
        {"wait soon", "wait needs seconds"},
        {"wait -1", "wait needs seconds"},
        {"wait nan", "wait needs seconds"},
        {"wait 1e9", "wait needs seconds"},
        {"type", "type needs text"},
        {"return now", "return takes nothing"},
        {"screenshot", "screenshot needs a file"},
        {"expect", "expect console, banner"},
        {"expect banner", "needs a text"},
        {"expect photos two", "needs a count"},
        {"expect photos 1.5", "needs a count"},
        {"expect photo 2", "takes nothing"},
        {"expect text", "expect text needs a text"},
        {"expect no text", "expect no text needs a text"},
        {"expect no banner Saved", "expect no takes text, not \"banner\""},
        {"network", "network is online or offline"},
        {"network down", "network is online or offline, not \"down\""},
        // Numbers beyond their range, however written, never wrap into another.
        {"expect photos 388888888888888888888888888", "expect photos needs a count from 0 to 1000000"},
        {"expect photos 2147483648", "expect photos needs a count"},
        {"expect photos 1000001", "expect photos needs a count"},
        {"expect photos -1", "expect photos needs a count"},
        {"expect photos 1e3", "expect photos needs a count"},
        {"expect photos +3", "expect photos needs a count"},
        {"wait 388888888888888888888888888", "wait needs seconds from 0 to 3600"},
        {"wait 1e400", "wait needs seconds"},
        {"wait 3600.5", "wait needs seconds"},
        {"tap 388888888888888888888888888 10", "tap needs a point with coordinates from -10000 to 10000"},
        {"tap 10 1e400", "tap needs a point"},
        {"tap 10 -10000.5", "tap needs a point"},
        {"tap inf 10", "tap needs a point"},
    };
    for (const auto& [line, message] : cases) {
        auto commands = shell::parseScript(std::string("wait 1\n") + line);
        ASSERT_FALSE(commands) << line;
        EXPECT_NE(commands.error().message.find("line 2"), std::string::npos) << commands.error().message;
        EXPECT_NE(commands.error().message.find(message), std::string::npos) << commands.error().message;
    }
}

// A number at either end of its range still reads.
TEST(HeadlessScriptTests, numbersAtTheEndsOfTheirRangesRead)
{
    // Each end of each range is accepted, matching the inclusive bounds in the refusal messages.
    for (const char* line :
         {"expect photos 0", "expect photos 1000000", "wait 0", "wait 3600", "tap -10000 10000"}) {
        auto commands = shell::parseScript(line);
        EXPECT_TRUE(commands) << line << ": " << commands.error().message;
    }
}

TEST(HeadlessScriptTests, readsKeysWithTheirModifiers)
{
    // KeyPress is listed as key, shift, ctrl; "shift+home" sets only shift, and "ctrl+v" sets only
    // ctrl. The name "return" maps to enter, and "delete" maps to deleteForward.
    const std::pair<const char*, ui::KeyPress> keys[] = {
        {"left", {ui::Key::left}},
        {"shift+home", {ui::Key::home, true}},
        {"ctrl+v", {ui::Key::v, false, true}},
        {"shift+ctrl+end", {ui::Key::end, true, true}},
        {"backspace", {ui::Key::backspace}},
        {"delete", {ui::Key::deleteForward}},
        {"return", {ui::Key::enter}},
    };
    for (const auto& [name, press] : keys) {
        auto commands = shell::parseScript(std::string("key ") + name);
        ASSERT_TRUE(commands) << name << ": " << commands.error().message;
        EXPECT_EQ(commands->front().kind, shell::CommandKind::key) << name;
        EXPECT_EQ(commands->front().key, press) << name;
        // What a message shows reads back as the same key.
        const auto shown = shell::describe(commands->front());
        // The text after "key " in the description, parsed again by keyPressNamed, must give back
        // the same press. For example, "shift+ctrl+end" must round-trip through describe.
        EXPECT_EQ(ui::keyPressNamed(shown.substr(shown.find("key ") + 4)), press) << shown;
    }
    for (const char* bad : {"key", "key f13", "key alt+left", "key shift+shift+a", "key ctrl+", "key +a"}) {
        auto commands = shell::parseScript(bad);
        ASSERT_FALSE(commands) << bad;
        EXPECT_NE(commands.error().message.find("line 1: key needs a key such as left"), std::string::npos)
            << commands.error().message;
    }
}

TEST(ShellOptionsTests, readsTheCommandLine)
{
    char program[] = "wallpapers", headless[] = "--headless", script[] = "--script", file[] = "run.txt",
         tablet[] = "--tablet", offline[] = "--offline";
    char* argv[] = {program, headless, script, file, tablet, offline, nullptr};
    // argc is 6, leaving out the trailing nullptr as the argv convention does.
    auto options = shell::ShellOptions::parse(6, argv);
    ASSERT_TRUE(options) << options.error().message;
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->offline);
    EXPECT_EQ(options->script, std::filesystem::path("run.txt"));
    // --tablet switches the device profile instead of setting a flag of its own.
    EXPECT_TRUE(options->profile.isTablet);

    char scale[] = "--scale", two[] = "2.5";
    char* scaled[] = {program, scale, two, nullptr};
    auto window = shell::ShellOptions::parse(3, scaled);
    ASSERT_TRUE(window) << window.error().message;
    EXPECT_EQ(window->windowScale, 2.5);

    char help[] = "--help";
    char* helped[] = {program, help, nullptr};
    auto asked = shell::ShellOptions::parse(2, helped);
    ASSERT_TRUE(asked) << asked.error().message;
    EXPECT_TRUE(asked->help);

    char* plain[] = {program, nullptr};
    auto defaults = shell::ShellOptions::parse(1, plain);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->help);
    EXPECT_FALSE(defaults->headless);
    EXPECT_FALSE(defaults->windowScale);
    EXPECT_FALSE(defaults->offline);
    // Without --tablet the profile is a 390 x 844 point screen.
    EXPECT_EQ(defaults->profile.size.width, 390);
    EXPECT_EQ(defaults->profile.size.height, 844);
}

TEST(ShellOptionsTests, refusesWhatItDoesNotUnderstand)
{
    char program[] = "wallpapers", unknown[] = "--fast", script[] = "--script", file[] = "run.txt",
         offline[] = "--offline", scale[] = "--scale", zero[] = "0", huge[] = "40", word[] = "big";
    // A scale of 0 or 40 is refused as out of range, and "big" is refused as not a number.
    const std::vector<std::vector<char*>> cases = {
        {program, unknown},
        {program, script},
        {program, script, file}, // a script needs the headless
                                 // front end
        {program, offline},      // so does the offline start
        {program, scale},
        {program, scale, zero},
        {program, scale, huge},
        {program, scale, word},
    };
    // argv is a copy, so pushing the nullptr does not change the cases. argc is taken before that
    // push, so it counts only the real arguments.
    for (auto argv : cases) {
        const int argc = static_cast<int>(argv.size());
        argv.push_back(nullptr);
        EXPECT_FALSE(shell::ShellOptions::parse(argc, argv.data())) << argv[1];
    }
}

} // namespace
