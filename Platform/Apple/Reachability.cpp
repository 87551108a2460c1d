#include "Platform/Apple/Reachability.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace apple
{
namespace
{
constexpr unsigned kRouteUp = 0x1;

bool IsWideAreaInterface(const char* name)
{
    for (const char* prefix : {"wwan", "rmnet", "ppp"})
        if (strncmp(name, prefix, strlen(prefix)) == 0)
            return true;
    return false;
}
} // namespace

bool ReachabilityFlagsFromRoutes(const char* routes, uint32_t& flags)
{
    flags = 0;
    if (routes == nullptr || strncmp(routes, "Iface", 5) != 0)
        return false;
    const char* line = strchr(routes, '\n');
    while (line != nullptr)
    {
        ++line;
        char interface[32] = {};
        unsigned destination = 0;
        unsigned gateway = 0;
        unsigned routeFlags = 0;
        if (sscanf(line, "%31s %x %x %x", interface, &destination, &gateway, &routeFlags) == 4 &&
            destination == 0 && (routeFlags & kRouteUp) != 0 && strcmp(interface, "lo") != 0)
        {
            flags |= kReachabilityFlagReachable;
            if (IsWideAreaInterface(interface))
                flags |= kReachabilityFlagIsWWAN;
            // A route through the local network wins over one through the carrier's.
            if (!IsWideAreaInterface(interface))
            {
                flags &= ~kReachabilityFlagIsWWAN;
                break;
            }
        }
        line = strchr(line, '\n');
    }
    return true;
}

bool GetReachabilityFlags(const ReachabilityAddress& address, uint32_t& flags)
{
    flags = 0;
    if (address.length != sizeof(ReachabilityAddress) || address.family != kAddressFamilyIPv4)
        return false;
    FILE* file = fopen("/proc/net/route", "r");
    if (file == nullptr)
        return false;
    std::string routes;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) != 0 && routes.size() < (1u << 20))
        routes.append(buffer, read);
    fclose(file);
    return ReachabilityFlagsFromRoutes(routes.c_str(), flags);
}
} // namespace apple
