/*
 * Drives the dev backend's request handler over HTTP, using a RunningBackend started in a fresh
 * temporary folder for each test. The tests check status codes, JSON error bodies, stored records,
 * query order and limits, value fidelity, public read access, installations, file ranges and
 * compressed bodies. The fixture's post and get record a failure on an unexpected status and parse
 * the body, and names collects each result's name field. Bad requests are built by hand so that
 * keys, method, body and encoding can each be set freely. The store is then read directly to
 * confirm what was or was not kept.
 */
#include "tests/support/TestSupport.h"
#include "tests/tools/RunningBackend.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testsupport::RunningBackend;

// Member order matters here. folder_ is declared before backend_, so the folder exists when the
// backend starts and outlives it on teardown.
class RequestHandlerTest : public ::testing::Test {
protected:
    testsupport::TemporaryDirectory folder_;
    RunningBackend backend_{folder_.path()};

    // With no response this returns a null json value, so the caller continues after the recorded
    // failure. A body that is not JSON makes json::parse throw.
    json post(const std::string& path, const json& body, int expectedStatus = 201)
    {
        auto response = backend_.client().Post(path, body.dump(), "application/json");
        EXPECT_TRUE(response) << path;
        if (!response) {
            return {};
        }
        EXPECT_EQ(response->status, expectedStatus) << path << ": " << response->body;
        return json::parse(response->body);
    }

    json get(const std::string& pathAndQuery)
    {
        auto response = backend_.client().Get(pathAndQuery);
        EXPECT_TRUE(response) << pathAndQuery;
        if (!response) {
            return {};
        }
        EXPECT_EQ(response->status, 200) << pathAndQuery << ": " << response->body;
        return json::parse(response->body);
    }

    // If get returns null, indexing "results" on that non-const value turns it into an object
    // holding a null entry. Iterating that entry runs zero times, so the result is an empty list.
    std::vector<std::string> names(const std::string& pathAndQuery)
    {
        std::vector<std::string> result;
        auto answer = get(pathAndQuery);
        for (const auto& object : answer["results"]) {
            result.push_back(object["name"]);
        }
        return result;
    }
};

// Sets which keys a bad request carries: both correct, none at all, or one of the two replaced by
// a wrong value.
enum class Keys { valid, none, wrongApplicationId, wrongClientKey };

// One table row holds the request to send and the status and JSON code expected. When encoding is
// set, it becomes a Content-Encoding header.
struct BadRequest {
    const char* what;
    const char* method;
    std::string path;
    std::string body;
    int status;
    int code;
    Keys keys = Keys::valid;
    std::string encoding = {};
};

// What 8 MiB of zeros packs into: a few kilobytes that unpack past the body limit.
std::string gzipBomb()
{
    // Eight 1 MiB blocks of zeros go through one compressor, and only the last call (i == 7) ends
    // the stream. The result is a single gzip stream that unpacks to 8 MiB.
    httplib::detail::gzip_compressor compressor;
    std::string packed;
    const std::string zeros(1024 * 1024, '\0');
    for (int i = 0; i < 8; ++i) {
        compressor.compress(zeros.data(), zeros.size(), i == 7, [&](const char* data, std::size_t length) {
            packed.append(data, length);
            return true;
        });
    }
    return packed;
}

httplib::Result send(httplib::Client& client, const httplib::Headers& headers, const BadRequest& c)
{
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    request.headers = headers;
    request.body = c.body;
    // Content-Type is added only when there is a body, so cases without a body test the route
    // alone.
    if (!c.body.empty()) {
        request.headers.emplace("Content-Type", "application/json");
    }
    if (!c.encoding.empty()) {
        request.headers.emplace("Content-Encoding", c.encoding);
    }
    return client.send(request);
}

// A content provider without a length makes the client send the body chunked, so the server cannot
// learn its size in advance.
httplib::Result postChunked(httplib::Client& client, const std::string& path, const std::string& body)
{
    return client.Post(
        path,
        [body](std::size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        },
        "application/json");
}

TEST_F(RequestHandlerTest, RefusesBadRequestsWithTheErrorJson)
{
    // A real installation is created first, so the PUT cases below reach an existing record and
    // fail only because of their bodies.
    auto installation = post("/1/installations", {{"installationId", "device-1"}});
    auto installationPath = "/1/installations/" + installation["objectId"].get<std::string>();
    const auto bomb = gzipBomb();

    // Each row pairs a status with a JSON code, for example 405 with 105. Out-of-range numbers
    // split by kind: integers past the signed 64-bit range get 108, like bad fields
    // (9223372036854775808 is one past its maximum). Numbers past a double, such as 1e999, get
    // 107, like malformed JSON.
    const std::vector<BadRequest> cases = {
        {"no keys", "GET", "/1/classes/Data", "", 401, 100, Keys::none},
        {"wrong application id", "GET", "/1/classes/Data", "", 401, 100, Keys::wrongApplicationId},
        {"wrong client key", "GET", "/1/classes/Data", "", 401, 100, Keys::wrongClientKey},
        {"no keys on a file", "GET", "/1/files/anything.jpg", "", 401, 100, Keys::none},
        // Without the keys nothing of the body is read, let alone unpacked or judged.
        {"no keys, a body unpacking past the limit", "POST", "/1/classes/Feedback", bomb, 401, 100,
         Keys::none, "gzip"},
        {"no keys, a body that is not gzip", "POST", "/1/classes/Feedback", "not gzip", 401, 100, Keys::none,
         "gzip"},
        {"no keys, an unknown encoding", "POST", "/1/classes/Feedback", "{}", 401, 100, Keys::none,
         "squeezed"},
        {"no keys, an oversized body", "POST", "/1/classes/Feedback", std::string(1024 * 1024 + 1, ' '), 401,
         100, Keys::none},
        {"wrong client key, malformed JSON", "POST", "/1/classes/Feedback", "{", 401, 100,
         Keys::wrongClientKey},
        {"a body unpacking past the limit", "POST", "/1/classes/Feedback", bomb, 413, 106, Keys::valid,
         "gzip"},
        {"malformed JSON", "POST", "/1/classes/Feedback", "{\"feedback\": ", 400, 107},
        {"empty body", "POST", "/1/classes/Feedback", "", 400, 107},
        {"body not an object", "POST", "/1/classes/Feedback", "[1, 2]", 400, 107},
        {"nesting too deep", "POST", "/1/classes/Feedback",
         "{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}", 400, 107},
        {"nesting far too deep", "POST", "/1/classes/Feedback",
         std::string(200000, '[') + std::string(200000, ']'), 400, 107},
        {"reserved field", "POST", "/1/classes/Feedback", R"({"objectId": "mine"})", 400, 108},
        {"bad field name", "POST", "/1/classes/Feedback", R"({"a.b": 1})", 400, 108},
        {"ACL not an object", "POST", "/1/classes/Feedback", R"({"ACL": true})", 400, 108},
        {"ACL with a bad grant", "POST", "/1/classes/Feedback", R"({"ACL": {"*": {"read": "yes"}}})", 400,
         108},
        {"file without a name", "POST", "/1/classes/Feedback", R"({"f": {"type": "file"}})", 400, 108},
        {"integer beyond 64 bits", "POST", "/1/classes/Feedback", R"({"n": 18446744073709551615})", 400, 108},
        {"integer just past 64 bits", "POST", "/1/classes/Feedback", R"({"n": 9223372036854775808})", 400,
         108},
        {"integer beyond any 64-bit type", "POST", "/1/classes/Feedback",
         R"({"n": 123456789012345678901234567890})", 400, 108},
        {"negative integer beyond 64 bits", "POST", "/1/classes/Feedback", R"({"n": -9223372036854775809})",
         400, 108},
        {"integer beyond 64 bits in a list", "POST", "/1/classes/Feedback",
         R"({"l": [1, {"m": 18446744073709551615}]})", 400, 108},
        {"number beyond a double", "POST", "/1/classes/Feedback", R"({"n": 1e999})", 400, 107},
        {"negative number beyond a double", "POST", "/1/classes/Feedback", R"({"n": [-1.5e400]})", 400, 107},
        {"number beyond a double in an installation", "POST", "/1/installations",
         R"({"installationId": "x", "deviceType": 1e999})", 400, 107},
        {"unknown route", "GET", "/1/nothing", "", 404, 104},
        {"outside the base path", "GET", "/2/classes/Data", "", 404, 104},
        {"trailing slash", "GET", "/1/classes/Data/", "", 404, 104},
        {"wrong method on a class", "DELETE", "/1/classes/Data", "", 405, 105},
        {"PUT on a class", "PUT", "/1/classes/Data", "{}", 405, 105},
        {"GET on installations", "GET", "/1/installations", "", 405, 105},
        {"PATCH with a body", "PATCH", "/1/classes/Data", "{}", 405, 105},
        {"oversized body", "POST", "/1/classes/Feedback", std::string(1024 * 1024 + 1, ' '), 413, 106},
        {"limit not a number", "GET", "/1/classes/Data?limit=ten", "", 400, 102},
        {"negative limit", "GET", "/1/classes/Data?limit=-1", "", 400, 102},
        {"limit over the maximum", "GET", "/1/classes/Data?limit=2001", "", 400, 102},
        {"empty limit", "GET", "/1/classes/Data?limit=", "", 400, 102},
        {"limit without a value", "GET", "/1/classes/Data?limit", "", 400, 102},
        {"limit with a condition", "GET", "/1/classes/Data?limit=1%20OR%201=1", "", 400, 102},
        {"limit with a second assignment", "GET", "/1/classes/Data?limit=1;x=2", "", 400, 102},
        {"limit with a second equals sign", "GET", "/1/classes/Data?limit=1=1", "", 400, 102},
        {"limit with a plus sign", "GET", "/1/classes/Data?limit=%2B5", "", 400, 102},
        {"order with a second assignment", "GET", "/1/classes/Data?order=name=x", "", 400, 102},
        {"limit given twice", "GET", "/1/classes/Data?limit=1&limit=2", "", 400, 102},
        {"empty order key", "GET", "/1/classes/Data?order=order,,name", "", 400, 102},
        {"order of a bare minus", "GET", "/1/classes/Data?order=-", "", 400, 102},
        {"unknown parameter", "GET", "/1/classes/Data?where=%7B%7D", "", 400, 102},
        {"class name with a dot", "GET", "/1/classes/Da.ta", "", 400, 103},
        {"the installations class", "GET", "/1/classes/_Installation", "", 400, 103},
        {"missing file", "GET", "/1/files/missing.jpg", "", 404, 101},
        {"file name leaving the folder", "GET", "/1/files/..%2Fdev-backend.sqlite3", "", 404, 104},
        {"hidden file name", "GET", "/1/files/.partial.jpg", "", 404, 101},
        {"installation without an id", "POST", "/1/installations", R"({"deviceType": "linux"})", 400, 108},
        {"installation with an unknown field", "POST", "/1/installations",
         R"({"installationId": "x", "badge": 3})", 400, 108},
        {"device token in capitals", "PUT", installationPath, R"({"deviceToken": "0A0B"})", 400, 108},
        {"device token of odd length", "PUT", installationPath, R"({"deviceToken": "0a0"})", 400, 108},
        {"channels not a list of names", "PUT", installationPath, R"({"channels": ["global", 7]})", 400, 108},
        {"installation id changed", "PUT", installationPath, R"({"installationId": "device-2"})", 400, 108},
        {"unknown installation", "PUT", "/1/installations/noSuchId", R"({"channels": []})", 404, 101},
    };
    // Keys are added by hand to a bareClient. Keys::none therefore sends neither header, and each
    // wrong-key case swaps out only one of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = backend_.bareClient();
        httplib::Headers headers;
        if (c.keys != Keys::none) {
            headers.emplace("X-Application-Id",
                            c.keys == Keys::wrongApplicationId ? "wrong" : RunningBackend::applicationId);
            headers.emplace("X-Client-Key",
                            c.keys == Keys::wrongClientKey ? "wrong" : RunningBackend::clientKey);
        }
        auto response = send(client, headers, c);
        ASSERT_TRUE(response) << httplib::to_string(response.error());
        EXPECT_EQ(response->status, c.status) << response->body;
        // Every refusal, whatever its cause, must come back as UTF-8 JSON with a non-empty error
        // text and the expected code.
        EXPECT_EQ(response->get_header_value("Content-Type"), "application/json; charset=utf-8");
        auto body = json::parse(response->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << response->body;
        EXPECT_EQ(body.value("code", 0), c.code) << response->body;
        EXPECT_FALSE(body.value("error", std::string()).empty()) << response->body;
    }

    // None of that hurt the server or stored anything.
    EXPECT_EQ(get("/1/classes/Feedback")["results"].size(), 0u);
    EXPECT_EQ(backend_.store().all("Feedback")->size(), 0u);
}

TEST_F(RequestHandlerTest, AnswersWithTheAllowedMethodsOnAWrongMethod)
{
    auto response = backend_.client().Delete("/1/classes/Data");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 405);
    // A 405 must also state which methods the route would have accepted.
    EXPECT_EQ(response->get_header_value("Allow"), "GET, HEAD, POST");
}

TEST_F(RequestHandlerTest, TakesABodyOfExactlyTheSizeLimit)
{
    std::string prefix = R"({"feedback": ")";
    std::string suffix = R"(", "ACL": {}})";
    // The padding makes the total exactly 1048576 bytes: a 14-byte prefix plus a 13-byte suffix
    // leaves 1048549 x's.
    std::string body = prefix + std::string(1024 * 1024 - prefix.size() - suffix.size(), 'x') + suffix;
    ASSERT_EQ(body.size(), 1024u * 1024u);
    auto response = backend_.client().Post("/1/classes/Feedback", body, "application/json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 201) << response->body.substr(0, 200);
}

TEST_F(RequestHandlerTest, TakesChunkedBodiesUpToTheSizeLimit)
{
    auto client = backend_.client();
    auto accepted = postChunked(client, "/1/classes/Feedback", R"({"feedback": "chunked"})");
    ASSERT_TRUE(accepted) << httplib::to_string(accepted.error());
    EXPECT_EQ(accepted->status, 201) << accepted->body;

    testsupport::TemporaryDirectory otherFolder;
    // This second backend has a 64-byte body limit, and the 80 x's alone exceed it. The chunked
    // body must be refused even though no Content-Length announced its size.
    RunningBackend small(otherFolder.path(), 64);
    auto smallClient = small.client();
    auto refused =
        postChunked(smallClient, "/1/classes/Feedback", R"({"feedback": ")" + std::string(80, 'x') + R"("})");
    ASSERT_TRUE(refused) << httplib::to_string(refused.error());
    EXPECT_EQ(refused->status, 413) << refused->body;
    EXPECT_EQ(json::parse(refused->body)["code"], 106);
    EXPECT_EQ(small.store().all("Feedback")->size(), 0u);
}

TEST_F(RequestHandlerTest, QueriesHonourOrderAndLimit)
{
    const json publicRead = {{"*", {{"read", true}}}};
    const std::vector<json> objects = {
        {{"name", "A"}, {"order", 3}, {"tag", "c"}},   {{"name", "B"}, {"order", 1}, {"tag", "a"}},
        {{"name", "C"}, {"order", 2}, {"tag", "b"}},   {{"name", "D"}, {"tag", "d"}},
        {{"name", "E"}, {"order", 2.5}, {"tag", "e"}}, {{"name", "F"}, {"order", 2}, {"tag", "a"}},
    };
    // Objects are posted one at a time in list order, which sets the creation order that ties and
    // the unordered query fall back on.
    for (auto object : objects) {
        object["ACL"] = publicRead;
        auto created = post("/1/classes/Thing", object);
        EXPECT_EQ(created["objectId"].get<std::string>().size(), 10u);
        EXPECT_TRUE(created.contains("createdAt"));
    }
    using Names = std::vector<std::string>;
    // Equal keys keep creation order; a missing value comes last in either direction.
    EXPECT_EQ(names("/1/classes/Thing"), (Names{"A", "B", "C", "D", "E", "F"}));
    // Worked through: B has 1, C has 2, F has 2, E has 2.5 and A has 3, while D has no value. C
    // and F tie at 2 and keep creation order, and D goes last.
    EXPECT_EQ(names("/1/classes/Thing?order=order"), (Names{"B", "C", "F", "E", "A", "D"}));
    // Descending order reverses the keys but not the tie: C still comes before F, and D still
    // comes last.
    EXPECT_EQ(names("/1/classes/Thing?order=-order"), (Names{"A", "E", "C", "F", "B", "D"}));
    EXPECT_EQ(names("/1/classes/Thing?order=-order&limit=3"), (Names{"A", "E", "C"}));
    // The second key breaks the tie: F has tag a and C has tag b, so F moves ahead of C.
    EXPECT_EQ(names("/1/classes/Thing?order=order,tag"), (Names{"B", "F", "C", "E", "A", "D"}));
    // %2C is an encoded comma and must split keys just as a plain comma does.
    EXPECT_EQ(names("/1/classes/Thing?order=order%2Ctag&limit=2"), (Names{"B", "F"}));
    EXPECT_EQ(names("/1/classes/Thing?order=-order,-tag&limit=4"), (Names{"A", "E", "C", "F"}));
    // Tags in descending order are e, d, c, b, a, a. B and F share tag a and keep creation order.
    EXPECT_EQ(names("/1/classes/Thing?order=-tag"), (Names{"E", "D", "A", "C", "B", "F"}));
    EXPECT_EQ(names("/1/classes/Thing?limit=0"), Names{});
    // A class with no objects gives an empty list, not an error.
    EXPECT_EQ(names("/1/classes/Nothing?order=-order"), Names{});
}

TEST_F(RequestHandlerTest, LimitsToAHundredUnlessAsked)
{
    // 101 objects is one more than the default limit, so the cap becomes visible.
    for (int i = 0; i < 101; ++i) {
        post("/1/classes/Many", {{"name", std::to_string(i)}, {"ACL", {{"*", {{"read", true}}}}}});
    }
    EXPECT_EQ(get("/1/classes/Many")["results"].size(), 100u);
    // 2000 is the largest limit accepted (2001 is refused above), and it lifts the cap.
    EXPECT_EQ(get("/1/classes/Many?limit=2000")["results"].size(), 101u);
}

TEST_F(RequestHandlerTest, KeepsEveryKindOfValue)
{
    // The values sit at edges. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly,
    // and the int64 extremes are included too, so any trip through floating point would show.
    json fields = {
        {"text", "wallpaper \u00e9"},
        {"integer", 3},
        {"large", 9007199254740993LL},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"huge", 1.5e308},
        {"negative", -5},
        {"number", 3.0},
        {"fraction", 2.5},
        {"flag", true},
        {"nothing", nullptr},
        {"list", {1, "two", false}},
        {"map", {{"k", {{"deep", 1}}}}},
        {"file",
         {{"type", "file"}, {"name", "elsewhere.jpg"}, {"url", "https://cdn.example.com/elsewhere.jpg"}}},
    };
    auto body = fields;
    body["ACL"] = {{"*", {{"read", true}}}};
    auto created = post("/1/classes/Kinds", body);

    auto results = get("/1/classes/Kinds")["results"];
    ASSERT_EQ(results.size(), 1u);
    const auto& object = results[0];
    // Value and number kind are compared separately, because json equality alone treats 3 and 3.0
    // as equal.
    for (const auto& [key, value] : fields.items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(object.contains(key));
        EXPECT_EQ(object[key], value);
        EXPECT_EQ(object[key].is_number_integer(), value.is_number_integer());
        EXPECT_EQ(object[key].is_number_float(), value.is_number_float());
    }
    // 3.0 stays a number with a fraction: a client tells integers by the absence of one.
    auto raw = backend_.client().Get("/1/classes/Kinds")->body;
    // The raw text is searched as well, because parsing it back would hide how the server wrote
    // 3.0 and the large integer.
    EXPECT_NE(raw.find("\"number\":3.0"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\"large\":9007199254740993"), std::string::npos) << raw;
    EXPECT_EQ(object["objectId"], created["objectId"]);
    EXPECT_EQ(object["createdAt"], created["createdAt"]);
    EXPECT_TRUE(object.contains("updatedAt"));
    EXPECT_EQ(object["ACL"], body["ACL"]);
}

TEST_F(RequestHandlerTest, ReturnsOnlyObjectsThatGrantPublicRead)
{
    struct Case {
        const char* what;
        json acl; // null: no "ACL" at all
        bool readable;
    };
    // Only a "*" entry with read true makes an object listable. Empty, missing, read-false,
    // write-only and role-only ACLs all hide it.
    const std::vector<Case> cases = {
        {"empty ACL", json::object(), false},
        {"no ACL", nullptr, false},
        {"public read off", {{"*", {{"read", false}}}}, false},
        {"public write only", {{"*", {{"write", true}}}}, false},
        {"a role may read", {{"role:Admin", {{"read", true}}}}, false},
        {"public read", {{"*", {{"read", true}}}}, true},
        {"public read, no write", {{"*", {{"read", true}, {"write", false}}}}, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own class, so each GET sees only that case's object.
        auto className = "Feedback" + std::to_string(index++);
        json body = {{"feedback", "the app is great"}, {"basicDeviceData", "x86_64 1.0"}};
        if (!c.acl.is_null()) {
            body["ACL"] = c.acl;
        }
        post("/1/classes/" + className, body);
        EXPECT_EQ(get("/1/classes/" + className)["results"].size(), c.readable ? 1u : 0u);
        // Stored all the same: refusing to show it is not losing it.
        auto stored = backend_.store().all(className);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->size(), 1u);
        EXPECT_EQ((*stored)[0].fields["feedback"], "the app is great");
    }
}

TEST_F(RequestHandlerTest, CreatesThenUpdatesAnInstallation)
{
    // The installation starts with an empty token and an empty channel list, so the update below
    // visibly changes both.
    auto created = post("/1/installations", {{"installationId", "0f8c6a2e-device"},
                                             {"deviceType", "linux"},
                                             {"channels", json::array()},
                                             {"deviceToken", ""}});
    auto objectId = created["objectId"].get<std::string>();
    ASSERT_FALSE(objectId.empty());

    auto response = backend_.client().Put("/1/installations/" + objectId,
                                          json({{"deviceToken", "00ff1a"}, {"channels", {"global"}}}).dump(),
                                          "application/json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200) << response->body;
    // The PUT answer carries updatedAt, which must match the value the store holds.
    auto updatedAt = json::parse(response->body)["updatedAt"];
    EXPECT_TRUE(updatedAt.is_string());

    auto stored = backend_.store().find(devbackend::RequestHandler::installationClass, objectId);
    ASSERT_TRUE(stored && *stored);
    const auto& fields = (*stored)->fields;
    EXPECT_EQ(fields["installationId"], "0f8c6a2e-device");
    EXPECT_EQ(fields["deviceType"], "linux");
    EXPECT_EQ(fields["deviceToken"], "00ff1a");
    EXPECT_EQ(fields["channels"], json({"global"}));
    EXPECT_EQ((*stored)->updatedAt, updatedAt);

    // The same installation id again finds the same record instead of making a second one.
    auto again =
        post("/1/installations", {{"installationId", "0f8c6a2e-device"}, {"deviceToken", "abcd"}}, 200);
    // Posting an existing installationId answers 200, not 201, with the first objectId. The new
    // token replaces the old one, while channels, which this request does not touch, are kept.
    EXPECT_EQ(again["objectId"], objectId);
    auto all = backend_.store().all(devbackend::RequestHandler::installationClass);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0].fields["deviceToken"], "abcd");
    EXPECT_EQ((*all)[0].fields["channels"], json({"global"}));
}

TEST_F(RequestHandlerTest, FillsInTheURLOfFilesItHolds)
{
    // Only held.png is written, so the object's second file names one the store lacks.
    ASSERT_TRUE(backend_.files().write("held.png", {0x89, 'P', 'N', 'G'}));
    post("/1/classes/Pictures", {{"image", {{"type", "file"}, {"name", "held.png"}}},
                                 {"other", {{"type", "file"}, {"name", "gone.png"}}},
                                 {"ACL", {{"*", {{"read", true}}}}}});
    auto object = get("/1/classes/Pictures")["results"][0];
    // The URL is built from the base URL for a held file and left out for a file the store lacks.
    EXPECT_EQ(object["image"]["url"], backend_.baseURL() + "files/held.png");
    EXPECT_FALSE(object["other"].contains("url"));

    auto file = backend_.client().Get("/1/files/held.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(file->body, std::string("\x89PNG"));

    // Range 1-2 is inclusive, so bytes 1 and 2 come back: "PN".
    auto part = backend_.client().Get("/1/files/held.png", {httplib::make_range_header({{1, 2}})});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "PN");
}

TEST_F(RequestHandlerTest, AnswersAFileWithOneRangeAtMost)
{
    std::vector<unsigned char> bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Byte i is i mod 251, so byte 300 is 49. The pattern repeats only every 251 bytes, so a
        // wrong offset changes the compared content.
        bytes[i] = static_cast<unsigned char>(i % 251);
    }
    ASSERT_TRUE(backend_.files().write("part.bin", bytes));
    const std::string content(bytes.begin(), bytes.end());
    // The header holds 1501 ranges, each covering the whole file: the leading 0- plus 1500
    // appended ones.
    std::string thousandWholeFiles = "bytes=0-";
    for (int i = 0; i < 1500; ++i) {
        thousandWholeFiles += ",0-";
    }
    struct Case {
        const char* what;
        std::string range;
        int status;
        std::size_t offset = 0;
        std::size_t length = 0;
        std::string contentRange = {};
    };
    // A single satisfiable range gets 206 with that slice and a Content-Range header. Several
    // ranges, even overlapping or repeated ones, fall back to the whole file with 200. An
    // unsatisfiable range gets 416 with no body. For example, bytes=-10 means the last ten bytes,
    // 9990-9999.
    const std::vector<Case> cases = {
        {"first bytes", "bytes=0-9", 206, 0, 10, "bytes 0-9/10000"},
        {"middle", "bytes=100-199", 206, 100, 100, "bytes 100-199/10000"},
        {"from an offset on", "bytes=9990-", 206, 9990, 10, "bytes 9990-9999/10000"},
        {"last bytes", "bytes=-10", 206, 9990, 10, "bytes 9990-9999/10000"},
        {"suffix longer than the file", "bytes=-20000", 206, 0, 10000, "bytes 0-9999/10000"},
        {"end past the file", "bytes=9995-20000", 206, 9995, 5, "bytes 9995-9999/10000"},
        {"start past the file", "bytes=10000-", 416, 0, 0, "bytes */10000"},
        {"empty suffix", "bytes=-0", 416, 0, 0, "bytes */10000"},
        {"two ranges", "bytes=0-1,4-5", 200, 0, 10000},
        {"overlapping ranges", "bytes=0-5,3-8", 200, 0, 10000},
        {"the whole file fifteen hundred times", thousandWholeFiles, 200, 0, 10000},
        {"not a byte range", "bytes=abc", 416},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto response = backend_.client().Get("/1/files/part.bin", {{"Range", c.range}});
        ASSERT_TRUE(response) << httplib::to_string(response.error());
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body.size(), c.length);
        EXPECT_TRUE(response->body == content.substr(c.offset, c.length));
        EXPECT_EQ(response->get_header_value("Content-Range"), c.contentRange);
    }

    // Refusals are never cut to the ranges asked for.
    const std::vector<std::pair<std::string, bool>> refusals = {{"/1/files/missing.bin", true},
                                                                {"/1/files/part.bin", false}};
    // A bareClient sends no keys and gets 401 with code 100, while a keyed request for the missing
    // file gets 404 with code 101. Both keep the JSON content type despite the multi-range header.
    for (const auto& [path, withKeys] : refusals) {
        SCOPED_TRACE(path);
        auto client = withKeys ? backend_.client() : backend_.bareClient();
        auto response = client.Get(path, {{"Range", "bytes=0-3,0-3,0-3"}});
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, withKeys ? 404 : 401);
        EXPECT_EQ(response->get_header_value("Content-Type"), "application/json; charset=utf-8");
        auto body = json::parse(response->body, nullptr, false);
        EXPECT_EQ(body.value("code", 0), withKeys ? 101 : 100) << response->body;
    }
}

TEST_F(RequestHandlerTest, DecodesCompressedBodiesAndRefusesUnknownEncodings)
{
    auto zipping = backend_.client();
    // set_compress makes the client gzip the request body and label it with Content-Encoding, so
    // the server must unpack it before parsing.
    zipping.set_compress(true);
    auto zipped =
        zipping.Post("/1/classes/Feedback", R"({"feedback": "zipped", "ACL": {}})", "application/json");
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->status, 201) << zipped->body;
    auto stored = backend_.store().all("Feedback");
    ASSERT_TRUE(stored && stored->size() == 1u);
    EXPECT_EQ((*stored)[0].fields["feedback"], "zipped");

    auto unknown = backend_.client().Post("/1/classes/Feedback", {{"Content-Encoding", "squeezed"}},
                                          R"({"feedback": "?"})", "application/json");
    ASSERT_TRUE(unknown);
    // An unknown encoding gets 415 with code 109, and nothing new is stored: the count stays at
    // the one zipped record.
    EXPECT_EQ(unknown->status, 415);
    EXPECT_EQ(json::parse(unknown->body)["code"], 109);
    EXPECT_EQ(backend_.store().all("Feedback")->size(), 1u);
}

} // namespace
