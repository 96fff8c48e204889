/*
 * Exercises the one-time start of the backend client. A valid configuration starts it once and
 * creates the current installation, and a second start is refused. Each spoiled field is refused
 * with a message naming it and leaves the client unstarted. Queries, saves and file downloads
 * issued before any start report "not initialized" only when the virtual main queue is run. Each
 * test resets the client's global state before and after, so the order in which tests run does not
 * matter.
 */
#include "platform/backend/Client.h"

#include "platform/backend/File.h"
#include "platform/backend/Installation.h"
#include "platform/backend/Object.h"
#include "platform/backend/Query.h"
#include "platform/backend/ScopedTestClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

// Gives a builder whose configuration passes every check; the second test spoils one field of it
// at a time, so each case fails on exactly that field.
ClientConfiguration::Builder validBuilder(const std::filesystem::path& folder)
{
    ClientConfiguration::Builder builder;
    builder.applicationId("app")
        .clientKey("key")
        .server("https://example.test/1/")
        .dataDirectory(folder)
        .service(std::make_shared<InMemoryService>());
    return builder;
}

class ClientTest : public ::testing::Test {
protected:
    // Clearing the process-wide client in both places keeps a start in one test from making the
    // next test's initialize fail as already initialized.
    void SetUp() override { Client::resetForTesting(); }
    void TearDown() override { Client::resetForTesting(); }
    // Completions posted to the main queue wait here until the test drains it with runUntilIdle.
    testsupport::VirtualMainQueue main_;
    testsupport::TemporaryDirectory folder_;
};

TEST_F(ClientTest, StartsOnceAndRefusesASecondStart)
{
    ASSERT_TRUE(Client::initialize(validBuilder(folder_.path()).build()));
    EXPECT_TRUE(Client::isInitialized());
    EXPECT_NE(Installation::current(), nullptr);
    // The same valid configuration a second time must fail rather than replace the running client.
    auto second = Client::initialize(validBuilder(folder_.path()).build());
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().message.find("already initialized"), std::string::npos);
}

TEST_F(ClientTest, RefusesUnusableConfigurations)
{
    const struct {
        const char* name;
        std::function<void(ClientConfiguration&)> spoil;
        const char* says;
    } cases[] = {
        {"no application id", [](ClientConfiguration& c) { c.applicationId.clear(); }, "application id"},
        {"no client key", [](ClientConfiguration& c) { c.clientKey.clear(); }, "client key"},
        {"relative URL", [](ClientConfiguration& c) { c.server = "/1/"; }, "absolute"},
        {"ftp URL", [](ClientConfiguration& c) { c.server = "ftp://example.test/1/"; }, "http or https"},
        {"path without slash", [](ClientConfiguration& c) { c.server = "https://example.test/1"; },
         "ending in '/'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh valid configuration per case, so each refusal comes only from the field this
        // case spoils.
        ClientConfiguration configuration = validBuilder(folder_.path()).build();
        c.spoil(configuration);
        auto status = Client::initialize(configuration);
        ASSERT_FALSE(status);
        EXPECT_NE(status.error().message.find(c.says), std::string::npos) << status.error().message;
        // A refused configuration must leave the client unstarted, or the next case would fail as
        // already initialized instead of on its own field.
        EXPECT_FALSE(Client::isInitialized());
    }
}

TEST_F(ClientTest, CallsBeforeTheStartFailOnTheMainQueueLater)
{
    EXPECT_EQ(Installation::current(), nullptr);
    std::vector<std::string> errors;
    Query("Data").findObjectsInBackground([&](auto objects, auto error) {
        EXPECT_FALSE(objects);
        errors.push_back(error ? error->message : "no error");
    });
    Object("Feedback").saveInBackground([&](bool success, auto error) {
        EXPECT_FALSE(success);
        errors.push_back(error ? error->message : "no error");
    });
    File("a", "http://x/a").getDataInBackground([&](auto data, auto error) {
        EXPECT_FALSE(data);
        errors.push_back(error ? error->message : "no error");
    });
    // None of the three completions may run synchronously inside the call that failed.
    EXPECT_TRUE(errors.empty()) << "a completion ran inside the call";
    main_.runUntilIdle();
    // Each kind of call reports exactly once after the queue is drained.
    ASSERT_EQ(errors.size(), 3u);
    for (const std::string& message : errors) {
        EXPECT_NE(message.find("not initialized"), std::string::npos) << message;
    }
}

} // namespace
} // namespace backend
