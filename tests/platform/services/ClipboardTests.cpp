#include "platform/services/Clipboard.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Sets (or, with none, unsets) an environment variable for one test.
class EnvironmentOverride {
public:
    EnvironmentOverride(std::string name, std::optional<std::string> value) : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str())) {
            previous_ = old;
        }
        apply(value);
    }
    ~EnvironmentOverride() { apply(previous_); }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> previous_;
};

std::optional<bool> copy(const std::string& text)
{
    std::optional<bool> handed;
    services::Clipboard::general().setString(text, [&](bool desktop) { handed = desktop; });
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
    {
        std::ofstream script(dir / "xclip");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args").string() << "'\ncat > '"
               << (dir / "input").string() << "'\n";
    }
    ::chmod((dir / "xclip").c_str(), 0755);
    EnvironmentOverride path("PATH", dir.path().string() + ":/usr/bin:/bin");
    EnvironmentOverride wayland("WAYLAND_DISPLAY", std::nullopt);
    EnvironmentOverride x11("DISPLAY", ":99");

    const std::string text = "Share me: https://apps.example.com/app?id=1&x=$(id)\nsecond line";
    EXPECT_EQ(copy(text), true);
    std::ifstream args(dir / "args"), input(dir / "input", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}), "-selection\nclipboard\n");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(input), {}), text);
    EXPECT_EQ(services::Clipboard::general().string(), text);
}

} // namespace
