#pragma once
// Network reachability of an address, as the platform's flags answer it. The machine stands in for
// the device: the internet is reachable when the system has a default route through an interface
// that is up, through the carrier's network when that interface is a wireless wide-area one
// ("wwan", "rmnet", "ppp"). Any thread.
#include <cstdint>

namespace apple
{
constexpr uint32_t kReachabilityFlagReachable = 1u << 1;
constexpr uint32_t kReachabilityFlagConnectionRequired = 1u << 2;
constexpr uint32_t kReachabilityFlagIsWWAN = 1u << 18;

// The platform's IPv4 socket-address record: length, family, port, address, padding.
struct ReachabilityAddress
{
    uint8_t length;
    uint8_t family;
    uint16_t port;
    uint32_t address;
    uint8_t zero[8];
};
static_assert(sizeof(ReachabilityAddress) == 16);

constexpr uint8_t kAddressFamilyIPv4 = 2;

// False when the flags cannot be read (no route table, or a record that is no IPv4 address).
bool GetReachabilityFlags(const ReachabilityAddress& address, uint32_t& flags);
// The flags from route-table text in the system's format (a header line, then one route a line);
// false when the text is no route table.
bool ReachabilityFlagsFromRoutes(const char* routes, uint32_t& flags);
} // namespace apple
