#include "platform/backend/File.h"
#include "platform/backend/HttpService.h"
#include "platform/backend/Object.h"
#include "platform/backend/Query.h"
#include "platform/backend/ScopedTestClient.h"
#include "tests/platform/backend/LoopbackServer.h"
#include "tests/support/HandOverGate.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace backend {
namespace {

using testing::LoopbackServer;
using Answer = LoopbackServer::Answer;

// A backend call whose completion holds `token`, as a screen's completion holds the screen.
using Call = std::function<void(const std::string& server, std::shared_ptr<void> token)>;

// The completion of a backend call, answered on a worker, is let go of on the main thread even when
// the main queue runs it while the worker is still handing it over.
TEST(MainThreadRelease, BackendCompletionsAreReleasedOnTheMainThread)
{
    const struct {
        const char* name;
        Call call;
    } cases[] = {
        {"a query",
         [](const std::string&, std::shared_ptr<void> token) {
             Query("Data").findObjectsInBackground([token = std::move(token)](auto&&...) {});
         }},
        {"an object saved",
         [](const std::string&, std::shared_ptr<void> token) {
             Object("Data").saveInBackground([token = std::move(token)](bool, std::optional<Error>) {});
         }},
        {"a file fetched",
         [](const std::string& server, std::shared_ptr<void> token) {
             File("a.jpg", server + "files/a.jpg").getDataInBackground([token = std::move(token)](auto&&...) {
             });
         }},
    };
    for (const auto& c : cases) {
        testsupport::VirtualMainQueue main;
        LoopbackServer server([](const LoopbackServer::Request&) {
            return Answer::json(
                200, R"({"results": [], "objectId": "abc123", "createdAt": "2024-03-01T12:00:00.000Z"})");
        });
        const auto configuration = ClientConfiguration::Builder()
                                       .applicationId(ScopedTestClient::applicationId)
                                       .clientKey(ScopedTestClient::clientKey)
                                       .server(server.baseURL())
                                       .build();
        ScopedTestClient client(std::make_shared<HttpService>(configuration));
        testsupport::HandOverGate gate(main.queue());
        c.call(server.baseURL(), gate.token());
        EXPECT_TRUE(gate.handsOverAndReleasesOnTheMainThread()) << c.name;
    }
}

} // namespace
} // namespace backend
