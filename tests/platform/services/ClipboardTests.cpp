/*
 * Checks where Clipboard::general() sends copied text, depending on the desktop session named in
 * the environment. copy() blocks on the main queue until setString's callback says whether a
 * desktop command took the text. In both cases the in-process string keeps the text.
 */
#include "platform/services/Clipboard.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testsupport::EnvironmentOverride;

std::optional<bool> copy(const std::string& text)
{
    std::optional<bool> handed;
    services::Clipboard::general().setString(text, [&](bool desktop) { handed = desktop; });
    // Waits up to 10 seconds; if the callback never runs, handed stays empty and the comparison
    // with true or false fails.
    dispatch::MainQueue::current().runUntil([&] { return handed.has_value(); }, 10.0);
    return handed;
}

TEST(Clipboard, WithoutADesktopSessionTheTextStaysInProcess)
{
    testsupport::VirtualMainQueue main;
    EnvironmentOverride wayland("WAYLAND_DISPLAY", std::nullopt);
    EnvironmentOverride x11("DISPLAY", std::nullopt);
    EXPECT_FALSE(services::Clipboard::desktopCommand());
    EXPECT_EQ(copy("Check out this app"), false);
    EXPECT_EQ(services::Clipboard::general().string(), "Check out this app");
}

TEST(Clipboard, UnderX11TheTextGoesToXclipOnItsInput)
{
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory dir;
    // The script written as xclip stores one argument per line in args and copies its standard
    // input to input; the PATH set below finds it first.
    testsupport::writeScript(dir / "xclip", "printf '%s\\n' \"$@\" > '" + (dir / "args").string() +
                                                "'\ncat > '" + (dir / "input").string() + "'");
    EnvironmentOverride path("PATH", dir.path().string() + ":/usr/bin:/bin");
    EnvironmentOverride wayland("WAYLAND_DISPLAY", std::nullopt);
    EnvironmentOverride x11("DISPLAY", ":99");

    // The $(id), the ampersand and the newline must reach xclip's input byte for byte, with no
    // shell expansion or splitting.
    const std::string text = "Share me: https://apps.example.com/app?id=1&x=$(id)\nsecond line";
    EXPECT_EQ(copy(text), true);
    std::ifstream args(dir / "args"), input(dir / "input", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}), "-selection\nclipboard\n");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(input), {}), text);
    EXPECT_EQ(services::Clipboard::general().string(), text);
}

} // namespace
