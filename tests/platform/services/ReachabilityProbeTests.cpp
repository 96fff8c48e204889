/*
 * Checks how ReachabilityProbe derives flags for an IPv4 target from tab-separated routing table
 * text with a header row. It also checks that reading such a table from a path gives an
 * undetermined answer when the path cannot be read as a file. Finally it checks that a probe
 * consults whatever flags source is installed. The table cases call flagsFromRouteTable directly
 * on in-memory text. The file test writes a table into a temporary directory. The probe test
 * installs its own source and puts the previous one back at the end.
 */
#include "platform/foundation/File.h"
#include "platform/services/ReachabilityProbe.h"
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

using services::ReachabilityFlags;
using services::ReachabilityProbe;

// Builds an IPv4 socket address from dotted text. Only the family and address are set; the port
// and padding keep the zeros from value initialisation.
sockaddr_in address(const char* dotted)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    inet_pton(AF_INET, dotted, &result.sin_addr);
    return result;
}

// Column header shared by the table fixtures. The "header without a mask column" case shows that a
// header lacking Mask makes the whole text undetermined.
const std::string header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ReachabilityProbeTests, routeTableFixtures)
{
    struct Case {
        const char* name;
        std::string table;
        const char* target;
        std::optional<ReachabilityFlags> flags;
    };
    // defaultUp and defaultDown differ only in the Flags column, 0003 versus 0002, and the cases
    // below expect 2 for the first and 0 for the second.
    const std::string defaultUp = "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string defaultDown = "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string localOnly = "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // An expected nullopt means the text is not read as a routing table at all. 0 means a table
    // was read but no usable route covers the target. Cut-off or garbled data rows are skipped
    // without spoiling the rest of the table.
    const Case cases[] = {
        {"default route up", header + defaultUp, "0.0.0.0", 2},
        {"default route after others", header + localOnly + defaultUp, "0.0.0.0", 2},
        {"default route down", header + defaultDown, "0.0.0.0", 0},
        {"local network only", header + localOnly, "0.0.0.0", 0},
        {"local network covers its hosts", header + localOnly, "192.168.0.7", 2},
        {"local network does not cover others", header + localOnly, "10.0.0.1", 0},
        {"no routes", header, "0.0.0.0", 0},
        {"cut-off and garbled lines are skipped",
         header + "eth0\t00000000\n" + "eth0\tzz\t0\t0003\t0\t0\t0\t0\t0\t0\t0\n" + defaultUp, "0.0.0.0", 2},
        {"garbled lines only", header + "eth0\t0000000G\t0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "0.0.0.0",
         0},
        {"empty text", "", "0.0.0.0", std::nullopt},
        {"not a routing table", "Inter-|   Receive\n face |bytes\n", "0.0.0.0", std::nullopt},
        {"header without a mask column", "Iface\tDestination\tGateway\tFlags\n" + defaultUp, "0.0.0.0",
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Tags any failure with the case name, so one loop over all rows still reports which row
        // broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReachabilityProbe::flagsFromRouteTable(c.table, address(c.target)), c.flags);
    }
}

TEST(ReachabilityProbeTests, routeTableFileThatCannotBeReadIsUndetermined)
{
    testsupport::TemporaryDirectory folder;
    // A missing file and a directory path both give nullopt, the same undetermined answer that
    // unreadable text gives.
    EXPECT_EQ(ReachabilityProbe::routeTableFlags(address("0.0.0.0"), folder / "missing"), std::nullopt);
    EXPECT_EQ(ReachabilityProbe::routeTableFlags(address("0.0.0.0"), folder.path()), std::nullopt);
    ASSERT_TRUE(
        foundation::File::writeAtomically(
            folder / "route", header + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n")
            .ok());
    // The same default-up row read back from a written file yields 2, matching the in-memory case.
    EXPECT_EQ(ReachabilityProbe::routeTableFlags(address("0.0.0.0"), folder / "route"), 2u);
}

TEST(ReachabilityProbeTests, probeAsksTheInstalledSourceAndLeavesFlagsWhenUndetermined)
{
    // A value-initialised sockaddr_in has family 0, and creation refuses it.
    EXPECT_FALSE(ReachabilityProbe::createWithAddress(sockaddr_in{})) << "no address family";
    auto probe = ReachabilityProbe::createWithAddress(address("0.0.0.0"));
    ASSERT_TRUE(probe);

    std::optional<ReachabilityFlags> answer = 2 | 4 | 0x40000;
    std::vector<std::uint32_t> asked;
    // The source records each target's raw address and returns whatever `answer` holds at call
    // time, because it captures by reference.
    auto previous = ReachabilityProbe::setFlagsSource([&](const sockaddr_in& target) {
        asked.push_back(target.sin_addr.s_addr);
        return answer;
    });
    ReachabilityFlags flags = 0;
    EXPECT_TRUE(probe->getFlags(flags));
    EXPECT_EQ(flags, 2u | 4u | 0x40000u);

    answer = std::nullopt;
    // Preset to 99 so the check can show that an undetermined answer leaves the caller's value
    // untouched while getFlags returns false.
    flags = 99;
    EXPECT_FALSE(probe->getFlags(flags));
    EXPECT_EQ(flags, 99u);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{0, 0}));
    // Restores the previously installed source so later tests see the process default.
    ReachabilityProbe::setFlagsSource(previous);
}

} // namespace
