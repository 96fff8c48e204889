/*
 * Runs the client with its HTTP service against real development backend processes, one plain and
 * one seeded. Each is started on first use and shared by every test in the suite. Each test
 * reconnects a fresh ScopedTestClient through connect, then drives queries, saves, downloads and
 * installation saves through the waiting helpers, which report whether completions arrived on the
 * main thread. The tests cover ordering and limits on seeded data, round-tripping of each value
 * kind, hiding by an empty ACL, installation create-then-update and refusal of a wrong client key.
 * Every test is skipped when the backend binary cannot be found.
 */
#include "platform/backend/HttpService.h"
#include "platform/backend/Installation.h"
#include "platform/backend/ScopedTestClient.h"
#include "tests/platform/backend/DevBackendProcess.h"
#include "tests/platform/backend/Waiting.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

using testing::DevBackendProcess;

// Sets only the application id, key and server; the key is a parameter so one test can send a
// wrong one.
ClientConfiguration configurationFor(const std::string& server, const std::string& clientKey)
{
    return ClientConfiguration::Builder()
        .applicationId(DevBackendProcess::applicationId)
        .clientKey(clientKey)
        .server(server)
        .build();
}

// The client against the development backend on loopback. Servers start lazily and serve the whole
// suite: seeding draws a dozen phone-size images, so only the tests that read the samples ask for it.
class DevBackendTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        // Index false is 0 and true is 1. Each server is reset before its folder, so the child is
        // killed and reaped before its data directory is removed.
        for (bool seeded : {false, true}) {
            servers_[seeded].reset();
            folders_[seeded].reset();
        }
    }

    void SetUp() override
    {
        // Skipping here keeps every test away from connect when no binary is found, since start
        // would then return null.
        if (!DevBackendProcess::binary()) {
            GTEST_SKIP() << "the dev-backend binary is not built";
        }
    }

    // Starts (once) the server and points the client at it.
    void connect(bool seeded, const std::string& clientKey = DevBackendProcess::clientKey)
    {
        // If start throws, servers_ stays empty and the next test that connects tries again with a
        // new folder.
        if (!servers_[seeded]) {
            folders_[seeded] = std::make_unique<testsupport::TemporaryDirectory>();
            servers_[seeded] = DevBackendProcess::start(folders_[seeded]->path(), seeded);
        }
        // The old client is destroyed before the new one is made, so two scoped clients never
        // exist at once.
        client_.reset();
        client_ = std::make_unique<ScopedTestClient>(
            std::make_shared<HttpService>(configurationFor(servers_[seeded]->baseURL(), clientKey)));
    }

    // A missing or non-integer order fails the check and is recorded as -1, so the list keeps one
    // entry per object and the sortedness checks still run.
    static std::vector<std::int64_t> orders(const std::vector<Object>& objects)
    {
        std::vector<std::int64_t> result;
        for (const Object& object : objects) {
            auto order = object.get("order");
            EXPECT_TRUE(order && order->isInteger()) << "object " << object.objectId().value_or("?");
            result.push_back(order ? order->asInteger().value_or(-1) : -1);
        }
        return result;
    }

    // Indexed by the seeded flag; static so a server outlives each test and is torn down only in
    // TearDownTestSuite.
    static inline std::unique_ptr<testsupport::TemporaryDirectory> folders_[2];
    static inline std::unique_ptr<DevBackendProcess> servers_[2];
    testsupport::VirtualMainQueue main_;
    std::unique_ptr<ScopedTestClient> client_;
};

TEST_F(DevBackendTest, SeededEntriesComeInTheAskedOrderAndLimit)
{
    connect(true);
    // A limit of 2000 asks for every seeded entry, of which at least 12 are expected.
    auto all = testing::findAndWait(Query("Data").orderByDescending("order").limit(2000));
    EXPECT_TRUE(all.onMainThread);
    EXPECT_FALSE(all.ranInsideCall);
    ASSERT_FALSE(all.error) << all.error->message;
    ASSERT_TRUE(all.objects);
    ASSERT_GE(all.objects->size(), 12u);
    auto descending = orders(*all.objects);
    // Sorted when read in reverse means non-increasing: 12, 11, 11, 3 read backwards is 3, 11, 11,
    // 12.
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    bool anyAd = false;
    for (const Object& object : *all.objects) {
        EXPECT_TRUE(object.objectId());
        EXPECT_TRUE(object.get("image") && object.get("image")->isFile());
        if (auto isAd = object.get("isAd"); isAd && isAd->asBoolean() == true) {
            anyAd = true;
            ASSERT_TRUE(object.get("adLink") && object.get("adLink")->isText());
            EXPECT_EQ(object.get("adLink")->asText()->rfind("https://", 0), 0u);
        }
    }
    EXPECT_TRUE(anyAd);

    auto limited = testing::findAndWait(Query("Data").orderByDescending("order").limit(5));
    ASSERT_TRUE(limited.objects) << limited.error->message;
    auto firstFive = orders(*limited.objects);
    // A limit of 5 must return exactly the first five of the full descending list, not just any
    // five.
    EXPECT_EQ(firstFive, std::vector<std::int64_t>(descending.begin(), descending.begin() + 5));

    auto ascending = testing::findAndWait(Query("Data").orderByAscending("order").limit(2000));
    ASSERT_TRUE(ascending.objects) << ascending.error->message;
    auto up = orders(*ascending.objects);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    // Ascending order must see the same number of entries as descending.
    EXPECT_EQ(up.size(), descending.size());
}

TEST_F(DevBackendTest, SeededImageDownloads)
{
    connect(true);
    auto found = testing::findAndWait(Query("Data").orderByDescending("order").limit(1));
    ASSERT_TRUE(found.objects && found.objects->size() == 1) << (found.error ? found.error->message : "");
    auto image = found.objects->at(0).get("image")->asFile();
    ASSERT_TRUE(image);
    auto fetched = testing::fetchAndWait(*image);
    EXPECT_TRUE(fetched.onMainThread);
    ASSERT_FALSE(fetched.error) << fetched.error->message;
    ASSERT_TRUE(fetched.data);
    ASSERT_GT(fetched.data->size(), 1000u);
    // Besides these two leading bytes, the size check over 1000 keeps a short error body from
    // passing.
    EXPECT_EQ((*fetched.data)[0], 0xff);
    EXPECT_EQ((*fetched.data)[1], 0xd8);
}

TEST_F(DevBackendTest, EveryValueKindRoundTrips)
{
    connect(false);
    // The quarter-second fraction checks that milliseconds survive the trip.
    const Date when = *parseIsoDate("2024-03-01T12:00:05.250Z");
    // 9,007,199,254,740,993 is 2^53 + 1, which a double cannot hold exactly, so it compares equal
    // only if integers travel as 64-bit integers; 3.0 must come back as a number, not an integer.
    const Map values{
        {"text", Value("héllo")},
        {"integer", Value(std::int64_t{9'007'199'254'740'993})},
        {"number", Value(3.5)},
        {"whole", Value(3.0)},
        {"flag", Value(false)},
        {"nothing", Value()},
        {"file", Value(File("elsewhere.png", "https://files.example.test/elsewhere.png"))},
        {"when", Value(when)},
        {"list", Value(List{Value(1), Value("two"), Value(List{})})},
        {"map", Value(Map{{"nested", Value(Map{{"deep", Value(true)}})}})},
    };
    Object object("Kinds");
    for (const auto& [key, value] : values) {
        object.set(key, value);
    }
    // Public read access lets the query below read the object back.
    ACL readable;
    readable.setPublicReadAccess(true);
    object.setACL(readable);
    auto saved = testing::saveAndWait(object);
    ASSERT_TRUE(saved.success) << saved.error->message;
    ASSERT_TRUE(object.objectId());

    auto found = testing::findAndWait(Query("Kinds"));
    ASSERT_TRUE(found.objects) << found.error->message;
    auto mine = std::find_if(found.objects->begin(), found.objects->end(),
                             [&](const Object& o) { return o.objectId() == object.objectId(); });
    ASSERT_NE(mine, found.objects->end());
    for (const auto& [key, value] : values) {
        EXPECT_EQ(mine->get(key), value)
            << key << ": " << (mine->get(key) ? mine->get(key)->description() : "absent");
    }
    EXPECT_EQ(mine->acl(), readable);
    EXPECT_TRUE(mine->createdAt());
}

// An empty ACL grants no access, so the saved feedback must be missing from a query even by the
// client that created it.
TEST_F(DevBackendTest, FeedbackWithEmptyACLIsNotReadableBack)
{
    connect(false);
    Object feedback("Feedback");
    feedback.set("feedback", Value("Lovely wallpapers"));
    feedback.set("basicDeviceData", Value("x86_64 Linux 1.0"));
    feedback.set("email", Value(""));
    feedback.setACL(ACL());
    auto saved = testing::saveAndWait(feedback);
    EXPECT_TRUE(saved.onMainThread);
    ASSERT_TRUE(saved.success) << saved.error->message;
    ASSERT_TRUE(feedback.objectId());

    auto found = testing::findAndWait(Query("Feedback").limit(2000));
    ASSERT_TRUE(found.objects) << found.error->message;
    for (const Object& object : *found.objects) {
        EXPECT_NE(object.objectId(), feedback.objectId());
    }
}

TEST_F(DevBackendTest, InstallationIsCreatedThenUpdated)
{
    connect(false);
    auto installation = Installation::current();
    ASSERT_NE(installation, nullptr);
    // The second save changes the token so that the update carries a real change.
    installation->setDeviceTokenFromData({0x0a, 0xbc, 0xff});
    installation->setChannels({"global"});
    installation->saveInBackground();
    // This save has no completion; the main queue is drained until isSaving turns false or
    // waitSeconds pass.
    ASSERT_TRUE(main_.queue().runUntil([&] { return !installation->isSaving(); }, testing::waitSeconds));
    ASSERT_FALSE(installation->lastSaveError()) << installation->lastSaveError()->message;
    ASSERT_TRUE(installation->objectId());
    const std::string created = *installation->objectId();

    installation->setDeviceTokenFromData({0x01});
    installation->saveInBackground();
    ASSERT_TRUE(main_.queue().runUntil([&] { return !installation->isSaving(); }, testing::waitSeconds));
    EXPECT_FALSE(installation->lastSaveError()) << installation->lastSaveError()->message;
    // The same object id shows that the second save updated the installation instead of creating
    // another.
    EXPECT_EQ(installation->objectId(), created);
}

TEST_F(DevBackendTest, WrongKeyIsRefused)
{
    // A key of the usual length that the server does not know.
    connect(false, "wrongKey000000000000000000000000000000000");
    auto found = testing::findAndWait(Query("Data").limit(1));
    EXPECT_TRUE(found.onMainThread);
    EXPECT_FALSE(found.objects);
    ASSERT_TRUE(found.error);
    EXPECT_EQ(found.error->kind, Error::Kind::Server);
    EXPECT_NE(found.error->message.find("HTTP 401"), std::string::npos) << found.error->message;
    // The refused key must not be echoed into the error message.
    EXPECT_EQ(found.error->message.find("wrongKey"), std::string::npos);

    auto saved = testing::saveAndWait(Object("Feedback"));
    EXPECT_FALSE(saved.success);
    ASSERT_TRUE(saved.error);
    EXPECT_NE(saved.error->message.find("HTTP 401"), std::string::npos) << saved.error->message;
}

} // namespace
} // namespace backend
