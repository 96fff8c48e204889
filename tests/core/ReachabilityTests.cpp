/*
 * Tests isConnectedToNetwork through ReachabilityProbe's replaceable flags source. Each case
 * installs a source that records the address it is asked about and returns fixed flags. The table
 * shows the answer is true exactly when bit 2 is set and bit 4 is clear, and false when no flags
 * can be had. The second test, with no source installed, compares against the machine's own
 * routing table.
 */
#include "core/Reachability.h"
#include "platform/services/ReachabilityProbe.h"

#include <gtest/gtest.h>

namespace {

using services::ReachabilityFlags;
using services::ReachabilityProbe;

class ReachabilityTests : public testing::Test {
protected:
    void install(std::optional<ReachabilityFlags> flags)
    {
        ReachabilityProbe::setFlagsSource([this, flags](const sockaddr_in& address) {
            askedFamily_ = address.sin_family;
            askedAddress_ = address.sin_addr.s_addr;
            askedPort_ = address.sin_port;
            return flags;
        });
    }
    // Clearing the source after each test leaves later tests, including the routing-table one,
    // without it.
    void TearDown() override { ReachabilityProbe::setFlagsSource({}); }

    // Start values differ from what the query must set (AF_INET, address 0, port 0), so the checks
    // fail if the source is never called.
    int askedFamily_ = -1;
    std::uint32_t askedAddress_ = 1;
    std::uint16_t askedPort_ = 1;
};

TEST_F(ReachabilityTests, connectedExactlyWhenReachableWithoutAConnectionToMake)
{
    const std::pair<std::optional<ReachabilityFlags>, bool> cases[] = {
        {2u, true},
        {2u | 4u, false},
        {0u, false},
        {4u, false},
        {2u | 1u, true},
        {2u | 8u | 0x10u | 0x40000u, true}, // e.g. cellular: no difference
        {0xFFFFFFFFu & ~4u, true},
        {0xFFFFFFFFu, false},
        {0xFFFFFFFFu & ~2u, false},
        {std::nullopt, false}, // flags cannot be determined
    };
    // Every case asks about the same IPv4 address with address and port 0; only the returned flags
    // change.
    for (const auto& [flags, connected] : cases) {
        SCOPED_TRACE(flags ? std::to_string(*flags) : "undetermined");
        install(flags);
        EXPECT_EQ(isConnectedToNetwork(), connected);
        EXPECT_EQ(askedFamily_, AF_INET);
        EXPECT_EQ(askedAddress_, 0u);
        EXPECT_EQ(askedPort_, 0u);
    }
}

TEST_F(ReachabilityTests, answersFromTheMachinesRoutingTableWithoutASource)
{
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    auto expected = ReachabilityProbe::routeTableFlags(zero);
    EXPECT_EQ(isConnectedToNetwork(), expected.has_value() && (*expected & 2u) != 0);
}

} // namespace
