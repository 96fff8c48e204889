/*
 * Runs the built dev-backend as a separate process and loads it with peers that stall in different
 * ways. It checks that SIGTERM still ends the process with status 0 within five seconds. The test
 * is skipped when no binary has been built.
 */
#include "tests/platform/backend/DevBackendProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/SlowPeers.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace {

using namespace std::chrono_literals;
using backend::testing::DevBackendProcess;

TEST(DevBackendSignalTest, StopsOnSigtermWithinFiveSecondsWhateverThePeersDo)
{
    testsupport::TemporaryDirectory folder;
    std::filesystem::create_directories(folder / "files");
    // 32 MiB is far more than the reader's 4096-byte receive buffer can take, so the server's
    // writes to that reader stall partway through.
    std::ofstream(folder / "files" / "big.bin", std::ios::binary) << std::string(32 * 1024 * 1024, 'x');
    auto process = DevBackendProcess::start(folder.path(), false);
    if (!process) {
        GTEST_SKIP() << "dev-backend was not built";
    }
    std::smatch port;
    ASSERT_TRUE(std::regex_search(process->baseURL(), port, std::regex(":([0-9]+)/")));
    int number = std::stoi(port[1]);

    // A reader that stops reading, peers that trickle their headers, and one that sends nothing.
    testsupport::RawConnection reader("127.0.0.3", number, 4096);
    reader.send(std::string("GET /1/files/big.bin HTTP/1.1\r\nX-Application-Id: ") +
                DevBackendProcess::applicationId + "\r\nX-Client-Key: " + DevBackendProcess::clientKey +
                "\r\n\r\n");
    testsupport::SlowPeers slow(number, 20);
    testsupport::RawConnection silent("127.0.0.4", number);
    auto started = reader.readAll(1s);
    EXPECT_EQ(started.substr(0, 15), "HTTP/1.1 200 OK");

    // The stop itself takes the two-second grace at most; five is what the documentation promises.
    auto status = process->stop(SIGTERM, 5s);
    ASSERT_TRUE(status.has_value()) << "still running five seconds after SIGTERM";
    EXPECT_EQ(*status, 0);
}

} // namespace
