/*
 * Tests how Installation persists its identity and orders its saves against the in-memory service.
 * A first save creates the record; later saves update it by objectId. Saves requested while a
 * create is in flight collapse into one follow-up update, and a failed create waits for the next
 * explicit save. When the server has lost the record, the save creates it again. The ids are kept
 * in a JSON file in the data directory: a corrupt file is moved aside and replaced with a new id,
 * and an unusable directory leaves the client working but with no installation.
 */
#include "platform/backend/Installation.h"

#include "platform/backend/Client.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/Console.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace backend {
namespace {

// nlohmann::json::parse throws on malformed input, so a test that reads a bad file fails with an
// exception.
nlohmann::json readJson(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

class InstallationTest : public ::testing::Test {
protected:
    // Saves run on this virtual queue, so nothing reaches the service until runUntilIdle drains
    // it.
    testsupport::VirtualMainQueue main_;
};

TEST_F(InstallationTest, FirstSaveCreatesLaterSavesUpdate)
{
    ScopedTestClient client;
    auto installation = Installation::current();
    ASSERT_NE(installation, nullptr);
    // The installation id is a 36-character string.
    EXPECT_EQ(installation->installationId().size(), 36u);
    EXPECT_FALSE(installation->objectId());

    // The device token bytes are stored as lowercase hex with zero padding: 0x00, 0xab, 0x0f
    // become "00ab0f".
    installation->setDeviceTokenFromData({0x00, 0xab, 0x0f});
    installation->setChannels({"global"});
    installation->saveInBackground();
    // isSaving stays true from the request until the queued work has run.
    EXPECT_TRUE(installation->isSaving());
    main_.runUntilIdle();
    EXPECT_FALSE(installation->isSaving());
    ASSERT_TRUE(installation->objectId());

    // An empty token becomes an empty string, and this second save is sent with the objectId from
    // the first save, so it updates.
    installation->setDeviceTokenFromData({});
    installation->saveInBackground();
    main_.runUntilIdle();

    auto saved = client.memory().savedInstallations();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_FALSE(saved[0].objectId);
    EXPECT_EQ(saved[0].deviceToken, "00ab0f");
    EXPECT_EQ(saved[0].channels, std::vector<std::string>{"global"});
    EXPECT_EQ(saved[0].installationId, installation->installationId());
    EXPECT_EQ(saved[1].objectId, installation->objectId());
    EXPECT_EQ(saved[1].deviceToken, "");
    // The service holds one installation, and its token reflects the update.
    ASSERT_EQ(client.memory().installations().size(), 1u);
    EXPECT_EQ(client.memory().installations()[0].deviceToken, "");

    // Both ids are written to the file, so a later load can update instead of create.
    auto kept = readJson(client.dataDirectory() / Installation::fileName);
    EXPECT_EQ(kept["installationId"], installation->installationId());
    EXPECT_EQ(kept["objectId"], *installation->objectId());
}

TEST_F(InstallationTest, SaveAskedDuringACreateUpdatesAfterIt)
{
    ScopedTestClient client;
    auto installation = Installation::current();
    // All three saves are requested before the queue runs. The first becomes the create and the
    // later two merge into one update that carries the channels set afterwards, so only two
    // requests reach the service.
    installation->saveInBackground();
    installation->setChannels({"global"});
    installation->saveInBackground();
    installation->saveInBackground();
    main_.runUntilIdle();
    auto saved = client.memory().savedInstallations();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_FALSE(saved[0].objectId);
    EXPECT_TRUE(saved[1].objectId);
    EXPECT_EQ(saved[1].channels, std::vector<std::string>{"global"});
    EXPECT_EQ(client.memory().installations().size(), 1u);
}

TEST_F(InstallationTest, FailedCreateIsRetriedOnlyByTheNextSave)
{
    ScopedTestClient client;
    auto installation = Installation::current();
    // The failed create is logged once and not retried automatically; lastSaveError keeps it until
    // the next save succeeds and clears it.
    client.memory().failNextSave();
    installation->saveInBackground();
    main_.runUntilIdle();
    EXPECT_FALSE(installation->objectId());
    EXPECT_TRUE(installation->lastSaveError());
    EXPECT_EQ(client.memory().savedInstallations().size(), 1u);
    installation->saveInBackground();
    main_.runUntilIdle();
    EXPECT_TRUE(installation->objectId());
    EXPECT_FALSE(installation->lastSaveError());
}

TEST_F(InstallationTest, RecordTheServerLostIsCreatedAgain)
{
    testsupport::TemporaryDirectory folder;
    {
        std::ofstream out(folder / Installation::fileName);
        out << R"({"installationId": "kept-id", "objectId": "goneId"})";
    }
    // Loads the installation from the prepared file, so its first save tries an update with
    // objectId "goneId".
    auto installation = Installation::load(folder.path());
    ASSERT_TRUE(installation);
    ScopedTestClient client; // knows no installation "goneId"
    (*installation)->setChannels({"global"});
    (*installation)->saveInBackground();
    main_.runUntilIdle();
    // The update to the unknown "goneId" is answered by a create that keeps "kept-id". No error
    // surfaces, and the new objectId replaces the old one in the file.
    auto saved = client.memory().savedInstallations();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].objectId, "goneId");
    EXPECT_FALSE(saved[1].objectId);
    EXPECT_EQ(saved[1].installationId, "kept-id");
    ASSERT_TRUE((*installation)->objectId());
    EXPECT_NE((*installation)->objectId(), "goneId");
    EXPECT_FALSE((*installation)->lastSaveError());
    EXPECT_EQ(readJson(folder / Installation::fileName)["objectId"], *(*installation)->objectId());
}

TEST_F(InstallationTest, IdsSurviveARestartAndACorruptFileIsKeptAside)
{
    testsupport::TemporaryDirectory folder;
    // Loading from an empty folder creates and writes a new id; the second load reads that same id
    // back.
    auto first = Installation::load(folder.path());
    ASSERT_TRUE(first);
    auto again = Installation::load(folder.path());
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->installationId(), (*first)->installationId());

    {
        std::ofstream out(folder / Installation::fileName);
        // Truncated JSON, so parsing fails.
        out << "{\"installationId\": 5";
    }
    foundation::Console::Capture console;
    auto fresh = Installation::load(folder.path());
    ASSERT_TRUE(fresh);
    // The unreadable file is moved to fileName plus ".corrupt" with its bytes unchanged, a new id
    // is generated, and exactly one console line reports it.
    EXPECT_NE((*fresh)->installationId(), (*first)->installationId());
    std::ifstream aside(folder.path() / (std::string(Installation::fileName) + ".corrupt"));
    std::string contents((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(contents, "{\"installationId\": 5");
    EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(InstallationTest, UnusableFolderMeansNoInstallationButAWorkingClient)
{
    testsupport::TemporaryDirectory folder;
    {
        // A regular file named "file" means no directory can be created below it.
        std::ofstream blocker(folder / "file");
    }
    // Client setup is global, so it is reset before and after the test to keep state from leaking
    // between tests.
    Client::resetForTesting();
    foundation::Console::Capture console;
    auto status = Client::initialize(ClientConfiguration::Builder()
                                         .applicationId("a")
                                         .clientKey("k")
                                         .server("http://127.0.0.1/1/")
                                         .dataDirectory(folder / "file" / "below")
                                         .service(std::make_shared<InMemoryService>())
                                         .build());
    // Initialization still succeeds, but there is no current installation and one console line
    // explains why.
    EXPECT_TRUE(status);
    EXPECT_EQ(Installation::current(), nullptr);
    EXPECT_EQ(console.lines().size(), 1u);
    Client::resetForTesting();
}

} // namespace
} // namespace backend
