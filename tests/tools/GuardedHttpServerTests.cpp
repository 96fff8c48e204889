/*
 * Checks the dev backend's connection guards against raw sockets that misbehave: the per-peer
 * connection limit, the deadline for a request to arrive whole, and a bounded stop. Raw
 * connections from distinct loopback addresses count as distinct peers, so one peer can be pushed
 * to its limit while requests from elsewhere are still expected to succeed. Small helpers pull the
 * status line and the JSON error code out of a raw HTTP answer.
 */
#include "tests/support/TestSupport.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/RunningBackend.h"
#include "tests/tools/SlowPeers.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using testsupport::RawConnection;
using testsupport::RunningBackend;
using testsupport::SlowPeers;

const std::string keyedQuery = std::string("GET /1/classes/Data?limit=1 HTTP/1.1\r\nHost: test\r\n") +
                               "X-Application-Id: " + RunningBackend::applicationId + "\r\n" +
                               "X-Client-Key: " + RunningBackend::clientKey + "\r\n\r\n";

std::string statusLine(const std::string& answer)
{
    // Returns everything up to the first CRLF. With no CRLF the whole answer is returned, and an
    // empty answer gives an empty string.
    return answer.substr(0, answer.find("\r\n"));
}

int errorCode(const std::string& answer)
{
    // Zero means no code was found: there is no header end, the body is not JSON (parsing with
    // exceptions off yields a value that is not an object), or the object has no "code" field.
    auto start = answer.find("\r\n\r\n");
    if (start == std::string::npos) {
        return 0;
    }
    auto body = json::parse(answer.substr(start + 4), nullptr, false);
    return body.is_object() ? body.value("code", 0) : 0;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The target is an answer within a second; three leave room for a loaded machine, while the fault
// held keyed requests for as long as the slow peers kept sending.
constexpr double keyedAnswerSeconds = 3.0;

TEST(GuardedHttpServerTest, AnswersKeyedRequestsWhileOnePeerHoldsSlowConnections)
{
    testsupport::TemporaryDirectory folder;
    RunningBackend backend(folder.path());
    // Opens twenty connections from one peer; the pause lets the server accept them all before any
    // timing starts.
    SlowPeers slow(backend.port(), 20);
    std::this_thread::sleep_for(300ms);

    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto start = Clock::now();
        auto response = backend.client().Get("/1/classes/Data?limit=1");
        ASSERT_TRUE(response) << httplib::to_string(response.error());
        EXPECT_EQ(response->status, 200) << response->body;
        EXPECT_LT(secondsSince(start), keyedAnswerSeconds);
    }
    // The peer holds as many as it may; those past them were told so at once.
    int refused = 0;
    for (auto& connection : slow.connections()) {
        // A held connection gets nothing within 100 ms, while a refused one already has its 503
        // waiting, so only refusals produce text.
        auto answer = connection->readAll(100ms);
        if (!answer.empty()) {
            EXPECT_EQ(statusLine(answer), "HTTP/1.1 503 Service Unavailable");
            EXPECT_EQ(errorCode(answer), 110) << answer;
            ++refused;
        }
    }
    // For example, if the default allowed 8 connections per peer, 12 of the 20 would have to be
    // refused.
    EXPECT_EQ(refused, 20 - static_cast<int>(devbackend::ConnectionLimits{}.connectionsPerPeer));
}

TEST(GuardedHttpServerTest, EndsARequestThatDoesNotArriveWholeInTime)
{
    struct Case {
        const char* what;
        std::string start;
        std::string drip;
    };
    const std::vector<Case> cases = {
        {"headers trickle in", "GET /1/classes/Data HTTP/1.1\r\n", "X-Slow: y\r\n"},
        {"body trickles in",
         std::string("POST /1/classes/Feedback HTTP/1.1\r\nContent-Type: application/json\r\n") +
             "Content-Length: 1000\r\nX-Application-Id: " + RunningBackend::applicationId +
             "\r\nX-Client-Key: " + RunningBackend::clientKey + "\r\n\r\n{\"feedback\": \"",
         "x"},
    };
    testsupport::TemporaryDirectory folder;
    devbackend::ConnectionLimits limits;
    // A one-second arrival deadline keeps each case short and leaves a wide gap below the
    // ten-second loop cap.
    limits.requestArrival = 1s;
    RunningBackend backend(folder.path(), 1024 * 1024, limits);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection("127.0.0.1", backend.port());
        auto start = Clock::now();
        connection.send(c.start);
        std::string answer;
        // Sends another drip every 200 ms so the connection never goes idle; only the deadline for
        // the whole request can end it.
        while (answer.empty() && secondsSince(start) < 10) {
            connection.send(c.drip);
            answer = connection.readAll(200ms);
        }
        // Never before the deadline; well before the ten seconds allowed here.
        EXPECT_GE(secondsSince(start), 0.9);
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 408 Request Timeout") << answer;
        EXPECT_EQ(errorCode(answer), 109) << answer;
    }
    // The body case never completes, so nothing may reach the Feedback class.
    EXPECT_EQ(backend.store().all("Feedback")->size(), 0u);
}

TEST(GuardedHttpServerTest, RefusesAPeerPastItsLimitAndAdmitsItAgainOnceItLetsGo)
{
    testsupport::TemporaryDirectory folder;
    devbackend::ConnectionLimits limits;
    limits.connectionsPerPeer = 2;
    // Nothing here may end for lack of time.
    limits.requestArrival = 60s;
    limits.socketTimeout = 60s;
    RunningBackend backend(folder.path(), 1024 * 1024, limits);
    auto first = std::make_unique<RawConnection>("127.0.0.2", backend.port());
    RawConnection second("127.0.0.2", backend.port());
    // Half a request line from each connection keeps both open and counted; the pause lets the
    // server register them before the third arrives.
    first->send("GET /1/classes/Data HTTP/1.1\r\n");
    second.send("GET /1/classes/Data HTTP/1.1\r\n");
    std::this_thread::sleep_for(200ms);

    RawConnection third("127.0.0.2", backend.port());
    auto refused = third.readAll(10s);
    EXPECT_EQ(statusLine(refused), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(errorCode(refused), 110) << refused;
    EXPECT_NE(refused.find("127.0.0.2"), std::string::npos) << refused;

    auto other = backend.client().Get("/1/classes/Data");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);

    // Closing the first connection frees a slot, but the server may notice only after a while. New
    // connections are therefore retried for up to ten seconds until one gets a 200.
    first.reset();
    std::string answer;
    for (auto start = Clock::now(); secondsSince(start) < 10 && statusLine(answer) != "HTTP/1.1 200 OK";) {
        RawConnection again("127.0.0.2", backend.port());
        again.send(keyedQuery);
        answer = again.readAll(10s);
    }
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK") << answer;
}

TEST(GuardedHttpServerTest, StopEndsEveryConnectionWithinItsGrace)
{
    testsupport::TemporaryDirectory folder;
    devbackend::ConnectionLimits limits;
    limits.stopGrace = 1s;
    RunningBackend backend(folder.path(), 1024 * 1024, limits);
    ASSERT_TRUE(backend.files().write("big.bin", std::vector<unsigned char>(32 * 1024 * 1024, 7)));

    // A reader that stops reading, a peer that trickles its headers, and one that sends nothing.
    RawConnection reader("127.0.0.3", backend.port(), 4096);
    reader.send(std::string("GET /1/files/big.bin HTTP/1.1\r\nX-Application-Id: ") +
                RunningBackend::applicationId + "\r\nX-Client-Key: " + RunningBackend::clientKey +
                "\r\n\r\n");
    SlowPeers slow(backend.port(), 5);
    RawConnection silent("127.0.0.4", backend.port());
    // The pause lets every connection be accepted and the download begin before the reader checks
    // for its 200.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(statusLine(reader.readAll(500ms)), "HTTP/1.1 200 OK");

    // stop runs on another thread, so its duration can be measured with wait_for.
    auto stopping = std::async(std::launch::async, [&] { backend.stop(); });
    // Five seconds is the documented bound, five times the grace.
    EXPECT_EQ(stopping.wait_for(5s), std::future_status::ready);
}

} // namespace
