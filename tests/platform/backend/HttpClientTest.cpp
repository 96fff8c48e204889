/*
 * Drives the client's HTTP service against a scripted LoopbackServer, whose handler chooses each
 * answer and which records each request it receives. The tests check what goes on the wire:
 * method, target, credential headers and JSON body. They check how each JSON value kind maps into
 * Value, and how malformed, oversized, slow, broken or redirected answers become a typed Error
 * whose message names the route and holds neither credential. They also cover the query limit,
 * file downloads that drop credentials on a redirect to another origin, a closed port, and
 * aborting a transfer when the client is torn down.
 */
#include "platform/backend/HttpService.h"
#include "platform/backend/Installation.h"
#include "platform/backend/ScopedTestClient.h"
#include "tests/platform/backend/LoopbackServer.h"
#include "tests/platform/backend/Waiting.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace backend {
namespace {

using testing::LoopbackServer;
using Answer = LoopbackServer::Answer;

// Distinctive credentials, so a search for either in an error message cannot match by chance.
constexpr const char* appId = "appIdappIdappIdappIdappIdappIdappIdappId";
constexpr const char* key = "keykeykeykeykeykeykeykeykeykeykeykeykeyk";

// The 3-second timeout and the low-speed limit make silent and stalled answers fail quickly; 64 *
// 1024 = 65536 is the size named in the too-large messages, and 3 is the count in the redirect
// message.
ClientConfiguration configurationFor(const std::string& server)
{
    return ClientConfiguration::Builder()
        .applicationId(appId)
        .clientKey(key)
        .server(server)
        .connectTimeout(5)
        .timeout(3)
        .lowSpeedLimit(1, 1)
        .maxResponseBytes(64 * 1024)
        .maxRedirects(3)
        .build();
}

// The HTTP service against a scripted loopback server.
class HttpClientTest : public ::testing::Test {
protected:
    // Each test starts its own server with its own handler, then a scoped client pointed at that
    // server's base URL.
    void start(LoopbackServer::Handler handler)
    {
        server_ = std::make_unique<LoopbackServer>(std::move(handler));
        client_ = std::make_unique<ScopedTestClient>(
            std::make_shared<HttpService>(configurationFor(server_->baseURL())));
    }

    // The client is destroyed first, while the server it talks to still exists.
    void TearDown() override
    {
        client_.reset();
        server_.reset();
    }

    testsupport::VirtualMainQueue main_;
    std::unique_ptr<LoopbackServer> server_;
    std::unique_ptr<ScopedTestClient> client_;
};

TEST_F(HttpClientTest, QuerySendsCredentialsOrderAndLimitAndMapsEveryKind)
{
    // One object holding each JSON shape: 3.0 and 1e2 must stay numbers, the string "3" stays
    // text, and a typed map that is neither a file nor a date stays a plain map.
    const std::string results = R"({"results": [{
        "objectId": "abc123", "createdAt": "2024-03-01T12:00:00.000Z", "updatedAt": "2024-03-02T12:00:00.000Z",
        "ACL": {"*": {"read": true}},
        "text": "hello", "order": 3, "fraction": 3.5, "whole": 3.0, "exponent": 1e2, "numeric": "3",
        "flag": true, "nothing": null,
        "image": {"type": "file", "name": "a.jpg", "url": "http://127.0.0.1:9/files/a.jpg"},
        "when": {"type": "date", "iso": "2024-03-01T12:00:05.250Z"},
        "list": [1, "two", [false]], "map": {"k": {"type": "other"}}
    }]})";
    start([&](const LoopbackServer::Request&) { return Answer::json(200, results); });

    auto found =
        testing::findAndWait(Query("Data").orderByDescending("order").addAscendingOrder("name").limit(2000));
    EXPECT_TRUE(found.onMainThread);
    EXPECT_FALSE(found.ranInsideCall);
    ASSERT_FALSE(found.error) << found.error->message;
    ASSERT_TRUE(found.objects && found.objects->size() == 1);

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // A descending key gets a leading minus and several keys join with commas, giving -order,name.
    EXPECT_EQ(requests[0].target, "/1/classes/Data?order=-order,name&limit=2000");
    EXPECT_EQ(requests[0].header("X-Application-Id"), appId);
    EXPECT_EQ(requests[0].header("X-Client-Key"), key);

    const Object& object = found.objects->at(0);
    EXPECT_EQ(object.className(), "Data");
    EXPECT_EQ(object.objectId(), "abc123");
    EXPECT_EQ(object.createdAt(), parseIsoDate("2024-03-01T12:00:00Z"));
    EXPECT_EQ(object.updatedAt(), parseIsoDate("2024-03-02T12:00:00Z"));
    ASSERT_TRUE(object.acl());
    EXPECT_TRUE(object.acl()->publicReadAccess());
    EXPECT_FALSE(object.acl()->publicWriteAccess());
    EXPECT_EQ(object.get("text"), Value("hello"));
    EXPECT_EQ(object.get("order"), Value(3));
    EXPECT_EQ(object.get("fraction"), Value(3.5));
    EXPECT_EQ(object.get("whole"), Value(3.0)) << "3.0 is a number, not an integer";
    EXPECT_EQ(object.get("exponent"), Value(100.0));
    EXPECT_EQ(object.get("numeric"), Value("3"));
    EXPECT_EQ(object.get("flag"), Value(true));
    EXPECT_EQ(object.get("nothing"), Value());
    EXPECT_EQ(object.get("image"), Value(File("a.jpg", "http://127.0.0.1:9/files/a.jpg")));
    EXPECT_EQ(object.get("when"), Value(*parseIsoDate("2024-03-01T12:00:05.250Z")));
    EXPECT_EQ(object.get("list"), Value(List{Value(1), Value("two"), Value(List{Value(false)})}));
    EXPECT_EQ(object.get("map"), Value(Map{{"k", Value(Map{{"type", Value("other")}})}}));
    // A field missing from the JSON is absent, unlike "nothing", which is present as null.
    EXPECT_FALSE(object.get("absent"));
}

TEST_F(HttpClientTest, CreateSendsFieldsAndEmptyACLAndStoresTheAnswer)
{
    start([](const LoopbackServer::Request&) {
        return Answer::json(201, R"({"objectId": "new1", "createdAt": "2024-05-01T00:00:00.000Z"})");
    });
    Object feedback("Feedback");
    feedback.set("feedback", Value("secret words"));
    feedback.set("when", Value(*parseIsoDate("2024-01-02T03:04:05Z")));
    feedback.set("image", Value(File("a.png", "http://x/a.png")));
    feedback.set("count", Value(2));
    feedback.setACL(ACL());
    auto saved = testing::saveAndWait(feedback);
    EXPECT_TRUE(saved.onMainThread);
    EXPECT_FALSE(saved.ranInsideCall);
    ASSERT_TRUE(saved.success) << saved.error->message;
    EXPECT_EQ(feedback.objectId(), "new1");
    EXPECT_EQ(feedback.createdAt(), parseIsoDate("2024-05-01T00:00:00Z"));

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/1/classes/Feedback");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // Compared as parsed JSON so key order and spacing do not matter; the empty ACL is sent as {},
    // and the date gains .000 milliseconds.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body), nlohmann::json::parse(R"({
        "feedback": "secret words", "count": 2, "ACL": {},
        "when": {"type": "date", "iso": "2024-01-02T03:04:05.000Z"},
        "image": {"type": "file", "name": "a.png", "url": "http://x/a.png"}})"));
}

TEST_F(HttpClientTest, ValuesThatJSONCannotCarryFailTheSaveBeforeSending)
{
    start([](const LoopbackServer::Request&) { return Answer::json(201, R"({"objectId": "x"})"); });
    Object object("Feedback");
    // Infinity has no JSON form, so the save must fail as InvalidRequest naming "ratio" before any
    // request goes out.
    object.set("ratio", Value(std::numeric_limits<double>::infinity()));
    auto saved = testing::saveAndWait(object);
    EXPECT_FALSE(saved.success);
    ASSERT_TRUE(saved.error);
    EXPECT_EQ(saved.error->kind, Error::Kind::InvalidRequest);
    EXPECT_NE(saved.error->message.find("\"ratio\""), std::string::npos) << saved.error->message;
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(HttpClientTest, InstallationIsCreatedThenUpdated)
{
    start([](const LoopbackServer::Request& request) {
        if (request.method == "POST") {
            return Answer::json(201, R"({"objectId": "inst1", "createdAt": "2024-05-01T00:00:00.000Z"})");
        }
        return Answer::json(200, R"({"updatedAt": "2024-05-02T00:00:00.000Z"})");
    });
    auto installation = Installation::current();
    ASSERT_NE(installation, nullptr);
    installation->setDeviceTokenFromData({0xde, 0xad, 0x01});
    installation->setChannels({"global"});
    installation->saveInBackground();
    ASSERT_TRUE(main_.queue().runUntil([&] { return !installation->isSaving(); }, testing::waitSeconds));
    EXPECT_EQ(installation->objectId(), "inst1");
    installation->saveInBackground();
    ASSERT_TRUE(main_.queue().runUntil([&] { return !installation->isSaving(); }, testing::waitSeconds));
    EXPECT_FALSE(installation->lastSaveError());

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/1/installations");
    auto created = nlohmann::json::parse(requests[0].body);
    // The token bytes de ad 01 are sent as the lowercase hex text dead01.
    EXPECT_EQ(created["deviceToken"], "dead01");
    EXPECT_EQ(created["channels"], nlohmann::json::array({"global"}));
    EXPECT_EQ(created["installationId"], installation->installationId());
    EXPECT_EQ(created["deviceType"], "linux");
    // The second save is a PUT to the id taken from the first answer.
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].target, "/1/installations/inst1");
}

// Every answer that is not the protocol's becomes an error naming the route, and nothing partial.
TEST_F(HttpClientTest, BadAnswersBecomeErrors)
{
    // A head that gives no length and opens a JSON list; the case below sets endlessChunk on it so
    // the body keeps coming past the 65536-byte cap.
    const std::string endlessHead =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: identity\r\n\r\n[";
    const struct {
        const char* name;
        Answer answer;
        Error::Kind kind;
        const char* says;
    } cases[] = {
        {"garbage body", Answer::json(200, "<html>not json"), Error::Kind::InvalidResponse, "not valid JSON"},
        {"results not a list", Answer::json(200, R"({"results": 5})"), Error::Kind::InvalidResponse,
         "results"},
        {"top level list", Answer::json(200, R"([1, 2])"), Error::Kind::InvalidResponse, "results"},
        {"object without id", Answer::json(200, R"({"results": [{"objectId": "a"}, {"order": 1}]})"),
         Error::Kind::InvalidResponse, "result 1"},
        {"unsafe object id", Answer::json(200, R"({"results": [{"objectId": "../x"}]})"),
         Error::Kind::InvalidResponse, "objectId"},
        {"file without name", Answer::json(200, R"({"results": [{"objectId": "a", "f": {"type": "file"}}]})"),
         Error::Kind::InvalidResponse, "\"f\""},
        {"bad date", Answer::json(200, R"({"results": [{"objectId": "a", "createdAt": "yesterday"}]})"),
         Error::Kind::InvalidResponse, "createdAt"},
        {"integer out of range",
         Answer::json(200, R"({"results": [{"objectId": "a", "n": 18446744073709551615}]})"),
         Error::Kind::InvalidResponse, "out of range"},
        {"order beyond 64 bits",
         Answer::json(200, R"({"results": [{"objectId": "a", "order": 123456789012345678901234567890}]})"),
         Error::Kind::InvalidResponse, "the integer 123456789012345678901234567890 does not fit 64 bits"},
        {"nested past the limit", Answer::json(200, std::string(30000, '[') + std::string(30000, ']')),
         Error::Kind::InvalidResponse, "nested more than 64 deep"},
        {"error JSON", Answer::json(401, R"({"code": 101, "error": "unauthorized"})"), Error::Kind::Server,
         "HTTP 401: unauthorized (code 101)"},
        {"error without JSON", Answer::json(500, "oops"), Error::Kind::Server, "HTTP 500"},
        {"declared too large", Answer::raw("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n{"),
         Error::Kind::TooLarge, "larger than 65536 bytes"},
        {"endless body",
         [&] {
             Answer a = Answer::raw(endlessHead);
             a.endlessChunk = 4096;
             return a;
         }(),
         Error::Kind::TooLarge, "larger than 65536 bytes"},
        {"silence", Answer::silence(), Error::Kind::Timeout, ""},
        {"stall after headers",
         [] {
             Answer a = Answer::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"res");
             a.stall = true;
             return a;
         }(),
         Error::Kind::Timeout, ""},
        {"hang up", Answer::hangUp(), Error::Kind::Transport, ""},
        {"endless redirects",
         Answer::raw("HTTP/1.1 302 Found\r\nLocation: /1/classes/Data\r\nContent-Length: 0\r\n\r\n"),
         Error::Kind::Transport, "more than 3 redirects"},
        {"redirect to ftp",
         Answer::raw("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"),
         Error::Kind::Transport, "not http or https"},
    };
    // The handler reads the current case through this pointer, so one server and client serve
    // every case in turn.
    const Answer* current = nullptr;
    start([&](const LoopbackServer::Request&) { return *current; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c.answer;
        auto found = testing::findAndWait(Query("Data").limit(5));
        EXPECT_TRUE(found.onMainThread);
        EXPECT_FALSE(found.objects);
        ASSERT_TRUE(found.error);
        EXPECT_EQ(found.error->kind, c.kind) << found.error->message;
        // Every message starts with this route prefix (rfind at 0 is a prefix test), whatever the
        // failure.
        EXPECT_EQ(found.error->message.rfind("query on \"Data\" (GET classes/Data): ", 0), 0u)
            << found.error->message;
        EXPECT_NE(found.error->message.find(c.says), std::string::npos) << found.error->message;
        // Neither credential may appear in any error message.
        EXPECT_EQ(found.error->message.find(key), std::string::npos);
        EXPECT_EQ(found.error->message.find(appId), std::string::npos);
    }
}

// The server promises at most the limit (100 when none is asked for): more is cut, in the order sent.
TEST_F(HttpClientTest, QueryKeepsAtMostTheLimit)
{
    const struct {
        std::optional<int> limit;
        int sent;
        std::size_t kept;
    } cases[] = {{2, 5, 2}, {5, 3, 3}, {0, 4, 0}, {std::nullopt, 150, 100}};
    // The handler reads sent when each request arrives, so each case sets it before its query.
    int sent = 0;
    start([&](const LoopbackServer::Request&) {
        nlohmann::json results = nlohmann::json::array();
        for (int i = 0; i < sent; ++i) {
            results.push_back({{"objectId", "id" + std::to_string(i)}, {"order", i}});
        }
        return Answer::json(200, nlohmann::json{{"results", results}}.dump());
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sent) + " sent for a limit of " +
                     (c.limit ? std::to_string(*c.limit) : std::string("none")));
        sent = c.sent;
        Query query("Data");
        if (c.limit) {
            query.limit(*c.limit);
        }
        auto found = testing::findAndWait(query);
        ASSERT_TRUE(found.objects) << found.error->message;
        ASSERT_EQ(found.objects->size(), c.kept);
        for (std::size_t i = 0; i < c.kept; ++i) {
            // The kept objects are the first ones sent, id0 upward, in the order sent.
            EXPECT_EQ(found.objects->at(i).objectId(), "id" + std::to_string(i));
        }
    }
}

TEST_F(HttpClientTest, SaveErrorsNameTheRouteButNotTheFeedback)
{
    start([](const LoopbackServer::Request&) {
        return Answer::json(400, R"({"code": 111, "error": "invalid field"})");
    });
    Object feedback("Feedback");
    feedback.set("feedback", Value("my private words"));
    auto saved = testing::saveAndWait(feedback);
    EXPECT_FALSE(saved.success);
    ASSERT_TRUE(saved.error);
    EXPECT_EQ(saved.error->code, 111);
    // The message names the class and route, but not the feedback text that was being saved.
    EXPECT_EQ(saved.error->message,
              "saving a \"Feedback\" object (POST classes/Feedback): HTTP 400: invalid field (code 111)");
    // A refused create leaves the object without an id.
    EXPECT_FALSE(feedback.objectId());
}

TEST_F(HttpClientTest, FilesDownloadAndCredentialsStayWithTheServer)
{
    // A second server on another origin, used as the redirect target.
    LoopbackServer elsewhere([](const LoopbackServer::Request&) { return Answer::json(200, "other bytes"); });
    start([&](const LoopbackServer::Request& request) {
        if (request.target == "/files/moved.jpg") {
            return Answer::raw("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.origin() +
                               "/moved.jpg\r\nContent-Length: 0\r\n\r\n");
        }
        // The explicit length 42 keeps the embedded zero byte: 38 bytes of head and blank line,
        // then the 4 body bytes ff d8 00 01.
        return Answer::raw(std::string("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\xff\xd8\x00\x01", 42));
    });

    auto own = testing::fetchAndWait(File("a.jpg", server_->origin() + "/files/a.jpg"));
    EXPECT_TRUE(own.onMainThread);
    EXPECT_FALSE(own.ranInsideCall);
    ASSERT_FALSE(own.error) << own.error->message;
    EXPECT_EQ(own.data, (std::vector<std::uint8_t>{0xff, 0xd8, 0x00, 0x01}));
    // The file on the configured server's own origin is fetched with the client key.
    EXPECT_EQ(server_->requests().back().header("X-Client-Key"), key);

    auto moved = testing::fetchAndWait(File("moved.jpg", server_->origin() + "/files/moved.jpg"));
    ASSERT_FALSE(moved.error) << moved.error->message;
    EXPECT_EQ(moved.data, (std::vector<std::uint8_t>{'o', 't', 'h', 'e', 'r', ' ', 'b', 'y', 't', 'e', 's'}));
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    // After the redirect to another origin, neither credential header is sent.
    EXPECT_EQ(elsewhere.requests()[0].header("X-Client-Key"), "");
    EXPECT_EQ(elsewhere.requests()[0].header("X-Application-Id"), "");

    // Non-http schemes, an empty URL and text that is not a URL are each refused with an error
    // prefixed by the file name.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/a", "", "not a url"}) {
        SCOPED_TRACE(url);
        auto refused = testing::fetchAndWait(File("x", url));
        EXPECT_FALSE(refused.data);
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->message.rfind("file \"x\" (GET): ", 0), 0u) << refused.error->message;
    }
}

TEST_F(HttpClientTest, NoServerListening)
{
    // Nothing listens on this port, so the query fails as a transport error that still names the
    // query.
    client_ = std::make_unique<ScopedTestClient>(std::make_shared<HttpService>(
        configurationFor("http://127.0.0.1:" + std::to_string(testing::closedLoopbackPort()) + "/1/")));
    auto found = testing::findAndWait(Query("Data"));
    EXPECT_TRUE(found.onMainThread);
    EXPECT_FALSE(found.objects);
    ASSERT_TRUE(found.error);
    EXPECT_EQ(found.error->kind, Error::Kind::Transport);
    EXPECT_NE(found.error->message.find("query on \"Data\""), std::string::npos);
}

TEST_F(HttpClientTest, ShuttingDownAbortsTransfersUnderWay)
{
    // The handler wakes the main queue so that the wait below sees the request arrive.
    server_ = std::make_unique<LoopbackServer>(
        [queue = dispatch::MainQueue::currentShared()](const LoopbackServer::Request&) {
            queue->async([] {});
            return Answer::silence();
        });
    ClientConfiguration patient = configurationFor(server_->baseURL());
    // Long limits, so the silent request can end only through the shutdown below, not a timeout.
    patient.timeoutSeconds = 60;
    patient.lowSpeedSeconds = 60;
    client_ = std::make_unique<ScopedTestClient>(std::make_shared<HttpService>(patient));
    std::optional<Error> error;
    int calls = 0;
    Query("Data").findObjectsInBackground([&](auto, auto e) {
        ++calls;
        error = e;
    });
    // Waits until the request has reached the server, so the shutdown interrupts a transfer
    // already under way.
    ASSERT_TRUE(main_.queue().runUntil([&] { return !server_->requests().empty(); }, testing::waitSeconds));
    client_.reset(); // forgets the client: the service aborts and joins its threads
    ASSERT_TRUE(main_.queue().runUntil([&] { return calls > 0; }, testing::waitSeconds));
    // The completion runs exactly once, with an error saying the service shut down.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("shut down"), std::string::npos) << error->message;
}

} // namespace
} // namespace backend
