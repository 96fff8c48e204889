/*
 * Exercises DevBackendServer without sending any requests. One test checks that port 0 yields a
 * real port, which is reflected in the base URL, and that a stop issued before run makes run
 * return at once. The other checks that binding an occupied port fails with the port number in the
 * message.
 */
#include "tests/support/TestSupport.h"
#include "tools/dev-backend/DevBackendServer.h"

#include <gtest/gtest.h>

namespace {

using namespace devbackend;

TEST(DevBackendServerTest, StopBeforeRunEndsRunAtOnce)
{
    testsupport::TemporaryDirectory folder;
    auto store = ObjectStore::open(folder / "db.sqlite3");
    auto files = FileStore::open(folder / "files");
    ASSERT_TRUE(store && files);
    ServerConfig config;
    // Port 0 lets the system choose a free port, which port() then reports.
    config.port = 0;
    config.credentials = {"id", "key"};
    auto server = DevBackendServer::create(config, std::move(*store), std::make_shared<FileStore>(*files));
    ASSERT_TRUE(server) << server.error().message;
    EXPECT_GT((*server)->port(), 0);
    EXPECT_EQ((*server)->baseURL(), "http://127.0.0.1:" + std::to_string((*server)->port()) + "/1/");
    (*server)->stop();
    EXPECT_TRUE((*server)->run());
}

TEST(DevBackendServerTest, RefusesAPortInUse)
{
    testsupport::TemporaryDirectory folder;
    auto store = ObjectStore::open(folder / "db.sqlite3");
    auto files = FileStore::open(folder / "files");
    ASSERT_TRUE(store && files);
    std::shared_ptr<ObjectStore> sharedStore = std::move(*store);
    auto sharedFiles = std::make_shared<FileStore>(*files);
    ServerConfig config;
    config.port = 0;
    config.credentials = {"id", "key"};
    auto first = DevBackendServer::create(config, sharedStore, sharedFiles);
    ASSERT_TRUE(first);
    // Reusing the port the first server still holds makes the second bind fail.
    config.port = (*first)->port();
    auto second = DevBackendServer::create(config, sharedStore, sharedFiles);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().message.find(std::to_string(config.port)), std::string::npos)
        << second.error().message;
}

} // namespace
