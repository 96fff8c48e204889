#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <string_view>

namespace services {

using ReachabilityFlags = std::uint32_t;
inline constexpr ReachabilityFlags reachabilityFlagReachable = 2;
inline constexpr ReachabilityFlags reachabilityFlagConnectionRequired = 4;

/*
 * Reachability of an IPv4 address, reported as flags.
 *
 * The Linux source reads the kernel's routing table (/proc/net/route): an address is reachable when an
 * up route covers it; for the zero address that is the default route. Nothing here ever needs a
 * connection to be brought up first, so "connection required" is never set. When the table cannot be
 * read or is not a routing table, the flags cannot be determined.
 */
class ReachabilityProbe {
public:
    // Fills the flags for an address, or gives none when they cannot be determined.
    using FlagsSource = std::function<std::optional<ReachabilityFlags>(const sockaddr_in& address)>;

    // None only when the probe cannot be made (not an IPv4 address).
    static std::unique_ptr<ReachabilityProbe> createWithAddress(const sockaddr_in& address);

    // False when the flags cannot be determined; `flags` is then left alone.
    bool getFlags(ReachabilityFlags& flags) const;

    // Replaces the process-wide source (tests); an empty one restores the routing table.
    static FlagsSource setFlagsSource(FlagsSource source);

    static std::optional<ReachabilityFlags>
    routeTableFlags(const sockaddr_in& address, const std::filesystem::path& table = "/proc/net/route");
    // The same, from the text of a routing table.
    static std::optional<ReachabilityFlags> flagsFromRouteTable(std::string_view table,
                                                                const sockaddr_in& address);

private:
    explicit ReachabilityProbe(const sockaddr_in& address) : address_(address) {}
    sockaddr_in address_;
};

} // namespace services
