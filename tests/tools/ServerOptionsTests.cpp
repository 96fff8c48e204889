/*
 * Checks that `ServerOptions::parse` takes each field from its flag, falls back to built-in or
 * caller-supplied defaults otherwise, and refuses malformed command lines.
 */
#include "tools/dev-backend/ServerOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using devbackend::ServerOptions;

foundation::Result<ServerOptions> parse(const std::vector<std::string>& arguments)
{
    // The three trailing arguments are the default application id, client key and data folder that
    // the first test expects back.
    return ServerOptions::parse(arguments, "defaultId", "defaultKey", "/var/default");
}

TEST(ServerOptionsTest, ReadsEveryFlagAndKeepsDefaultsOtherwise)
{
    auto defaults = parse({});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->host, "127.0.0.1");
    EXPECT_EQ(defaults->port, 1337);
    EXPECT_EQ(defaults->dataDirectory, "/var/default");
    EXPECT_FALSE(defaults->seed);
    EXPECT_EQ(defaults->applicationId, "defaultId");
    EXPECT_EQ(defaults->clientKey, "defaultKey");

    auto given = parse({"--seed", "--port", "0", "--data", "/tmp/x", "--app-id", "id", "--client-key", "key",
                        "--host", "::1"});
    ASSERT_TRUE(given) << given.error().message;
    EXPECT_TRUE(given->seed);
    // Port 0 is accepted, whereas 65536 and -1 are refused below.
    EXPECT_EQ(given->port, 0);
    EXPECT_EQ(given->dataDirectory, "/tmp/x");
    EXPECT_EQ(given->applicationId, "id");
    EXPECT_EQ(given->clientKey, "key");
    EXPECT_EQ(given->host, "::1");
}

TEST(ServerOptionsTest, RefusesBadCommandLines)
{
    // The cases are a flag with no value, ports out of range, a port with trailing text, an empty
    // port, an unknown flag, and an empty application id.
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},     {"--port", "65536"}, {"--port", "-1"}, {"--port", "80x"},
        {"--port", ""}, {"--data"},          {"--verbose"},    {"--app-id", ""},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_FALSE(parse(arguments));
    }
    // An empty default data folder is refused even when no arguments are given.
    EXPECT_FALSE(ServerOptions::parse({}, "id", "key", ""));
}

} // namespace
