/*
 * Checks how Paths picks the config and data folders. A WALLPAPERS_* override is used as it
 * stands. Otherwise an absolute XDG_*_HOME is used with wallpapers appended. Otherwise the HOME
 * defaults apply. A relative or empty XDG value counts as unset.
 */
#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using foundation::Paths;

// Sets environment variables for one scope and puts the old values back afterwards.
class Environment {
public:
    // Saves the current value before changing it. The getenv pointer is copied into a string at
    // once, since setenv and unsetenv may invalidate it.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Environment()
    {
        // Restores the newest change first, so a name set twice ends up with the value it had
        // before the first set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PathsTests, foldersFollowOverridesThenXdgThenHome)
{
    struct Case {
        const char* own;
        const char* xdg;
        const char* config;
        const char* data;
    };
    const Case cases[] = {
        {nullptr, nullptr, "/home/u/.config/wallpapers", "/home/u/.local/share/wallpapers"},
        {nullptr, "/x", "/x/wallpapers", "/x/wallpapers"},
        {nullptr, "relative", "/home/u/.config/wallpapers", "/home/u/.local/share/wallpapers"},
        {nullptr, "", "/home/u/.config/wallpapers", "/home/u/.local/share/wallpapers"},
        {"/mine", "/x", "/mine", "/mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.own ? c.own : "-") + " " + (c.xdg ? c.xdg : "-"));
        // Each case gets a fresh Environment, which restores every variable when the iteration
        // ends, so one case cannot leak into the next.
        Environment environment;
        environment.set("HOME", "/home/u");
        environment.set("WALLPAPERS_CONFIG_DIR", c.own);
        environment.set("WALLPAPERS_DATA_DIR", c.own);
        environment.set("XDG_CONFIG_HOME", c.xdg);
        environment.set("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Paths::configDirectory(), c.config);
        EXPECT_EQ(Paths::dataDirectory(), c.data);
    }
}

} // namespace
