/*
 * Decides whether an IPv4 address is reachable by reading the kernel's routing table text, unless
 * a process-wide flags source has been installed in its place. getFlags copies the installed
 * source under a mutex and otherwise falls back to routeTableFlags, which reads the file and hands
 * its text to flagsFromRouteTable. That parser finds the Destination, Flags and Mask columns by
 * name in the header line, then sets the reachable flag if any up route's masked destination
 * equals the masked address.
 */
#include "platform/services/ReachabilityProbe.h"

#include "platform/foundation/File.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <net/route.h>
#include <sys/socket.h>
#include <vector>

namespace services {

namespace {

// Guards installedSource, which every probe in the process shares; an empty function means the
// routing table is used.
std::mutex sourceMutex;
ReachabilityProbe::FlagsSource installedSource;

// Splits a line on runs of spaces, tabs and carriage returns; leading and trailing whitespace
// yields no empty fields, so a blank line gives an empty vector.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t position = 0;
    while (position < line.size()) {
        std::size_t start = line.find_first_not_of(" \t\r", position);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        result.push_back(line.substr(start, end - start));
        position = end;
    }
    return result;
}

// Parses the whole text as base 16: trailing characters, an empty string or a value too large for
// 32 bits all give none, so "00FF" parses but "00FFx" does not.
std::optional<std::uint32_t> hex(std::string_view text)
{
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::size_t> column(const std::vector<std::string_view>& header, std::string_view name)
{
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<ReachabilityProbe> ReachabilityProbe::createWithAddress(const sockaddr_in& address)
{
    if (address.sin_family != AF_INET) {
        return nullptr;
    }
    return std::unique_ptr<ReachabilityProbe>(new ReachabilityProbe(address));
}

bool ReachabilityProbe::getFlags(ReachabilityFlags& flags) const
{
    FlagsSource source;
    {
        std::lock_guard lock(sourceMutex);
        source = installedSource;
    }
    // The source is called after the lock is released, so a slow source never holds up
    // setFlagsSource.
    auto determined = source ? source(address_) : routeTableFlags(address_);
    if (!determined) {
        return false;
    }
    flags = *determined;
    return true;
}

ReachabilityProbe::FlagsSource ReachabilityProbe::setFlagsSource(FlagsSource source)
{
    std::lock_guard lock(sourceMutex);
    std::swap(installedSource, source);
    return source;
}

std::optional<ReachabilityFlags> ReachabilityProbe::routeTableFlags(const sockaddr_in& address,
                                                                    const std::filesystem::path& table)
{
    auto text = foundation::File::read(table);
    if (!text) {
        return std::nullopt;
    }
    return flagsFromRouteTable(*text, address);
}

std::optional<ReachabilityFlags> ReachabilityProbe::flagsFromRouteTable(std::string_view table,
                                                                        const sockaddr_in& address)
{
    std::size_t lineEnd = table.find('\n');
    const auto header = fields(table.substr(0, lineEnd));
    const auto destinationColumn = column(header, "Destination");
    const auto flagsColumn = column(header, "Flags");
    const auto maskColumn = column(header, "Mask");
    if (header.empty() || header.front() != "Iface" || !destinationColumn || !flagsColumn || !maskColumn) {
        return std::nullopt;
    }
    // A route line needs at least this many fields to reach all three columns, e.g. Destination at
    // 1, Flags at 3 and Mask at 7 gives 8.
    const std::size_t needed = std::max({*destinationColumn, *flagsColumn, *maskColumn}) + 1;

    // Both sides are the address in memory order: the kernel prints the raw 32-bit value in hex.
    const std::uint32_t target = address.sin_addr.s_addr;
    ReachabilityFlags flags = 0;
    // A table with only a valid header line skips this loop and reports no flags set rather than
    // none.
    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 1;
        lineEnd = table.find('\n', start);
        const auto route =
            fields(table.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start));
        if (route.size() < needed) {
            continue; // blank or cut-off line
        }
        auto destination = hex(route[*destinationColumn]);
        auto routeFlags = hex(route[*flagsColumn]);
        auto mask = hex(route[*maskColumn]);
        if (!destination || !routeFlags || !mask) {
            continue;
        }
        // A route with a zero mask matches every address, since both sides mask to 0.
        if ((*routeFlags & RTF_UP) && (target & *mask) == (*destination & *mask)) {
            flags |= reachabilityFlagReachable;
        }
    }
    return flags;
}

} // namespace services
