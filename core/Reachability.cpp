/*
 * Tells whether the network is usable by asking the platform's reachability probe about the
 * default route, the all-zero IPv4 address, and reading its flags.
 */
#include "core/Reachability.h"

#include "platform/services/ReachabilityProbe.h"

#include <netinet/in.h>
#include <sys/socket.h>

bool isConnectedToNetwork()
{
    // Linux's sockaddr_in has no length byte; family and zero address are what identify it.
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;

    auto defaultRouteReachability = services::ReachabilityProbe::createWithAddress(zeroAddress);
    // A probe that can't be created, or flags that can't be read, count as offline.
    if (!defaultRouteReachability) {
        return false;
    }
    services::ReachabilityFlags flags = 0;
    if (!defaultRouteReachability->getFlags(flags)) {
        return false;
    }
    const bool isReachable = (flags & services::reachabilityFlagReachable) != 0;
    const bool needsConnection = (flags & services::reachabilityFlagConnectionRequired) != 0;
    // Both bits must agree: reachable with the connection-required bit also set still gives false.
    return isReachable && !needsConnection;
}
