/*
 * Checks URL::create. Absolute URLs are accepted and keep their text exactly. The scheme comes
 * back lower-cased while the host keeps its case. The path leaves out the query and fragment, and
 * it is / when empty.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

namespace {

using foundation::URL;

TEST(URLTests, acceptsAbsoluteURLs)
{
    struct Case {
        std::string_view text;
        const char* scheme;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"https://wallpapers.example.com/terms", "https", "wallpapers.example.com", "/terms"},
        {"http://127.0.0.1:1337/1/", "http", "127.0.0.1", "/1/"},
        {"HTTP://Example.com", "http", "Example.com", "/"},
        {"https://example.com/a?b=c#d", "https", "example.com", "/a"},
        {"photos-redirect://", "photos-redirect", "", "/"},
        {"itms-apps://apps.example.com/app/id1", "itms-apps", "apps.example.com", "/app/id1"},
        {"file:///tmp/x.png", "file", "", "/tmp/x.png"},
        {"mailto:support@wallpapers.example.com?subject=Description", "mailto", "",
         "support@wallpapers.example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = URL::create(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->string(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->path(), c.path);
    }
}

TEST(URLTests, refusesWhatIsNotAnAbsoluteURL)
{
    using namespace std::string_literals;
    // These are refused: text without a scheme, an http URL lacking // or a host, spaces anywhere,
    // a scheme that starts with a digit or a dash, and an empty mailto address.
    const std::string cases[] = {
        "",
        "example.com/path",
        "/just/a/path",
        "//example.com/x",
        "http://",
        "http:example.com",
        "http://exa mple.com",
        "https://example.com/a b",
        "1abc://host",
        "-x://host",
        "mailto:",
        "mailto:a b@example.com",
        "https://example.com/\0evil"s,
    };
    // The last case uses the s suffix so that the NUL and what follows stay in the std::string; a
    // plain literal would end at the NUL.
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(URL::create(text));
    }
}

} // namespace
