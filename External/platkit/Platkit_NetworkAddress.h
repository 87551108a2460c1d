#pragma once
// The network address record shared with script code, and its text encoding and decoding.
#include <cstddef>
#include <cstdint>

#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
enum class Platkit_NetworkAddress_Family : uint8_t
{
    Invalid = 0,
    IPv4 = 1,
    IPv6 = 2,
};

enum class Platkit_NetworkAddress_AddressReuse : int32_t
{
    DoNotAllow = 0,
    Allow = 1,
};

struct Platkit_NetworkAddress
{
    // IPv4 in bytes 0 to 3 (the rest zero), or IPv6.
    uint8_t data[16];
    // Network byte order.
    uint8_t port[2];
    Platkit_NetworkAddress_Family family;
    uint8_t reserved;
    // 0 for IPv4.
    uint32_t ipv6ScopeId;
};

static_assert(sizeof(Platkit_NetworkAddress) == 24);
static_assert(offsetof(Platkit_NetworkAddress, port) == 16);
static_assert(offsetof(Platkit_NetworkAddress, family) == 18);
static_assert(offsetof(Platkit_NetworkAddress, reserved) == 19);
static_assert(offsetof(Platkit_NetworkAddress, ipv6ScopeId) == 20);

// Parses `ip` as dotted IPv4 or as IPv6 (groups, one "::", optional dotted tail) and stores it
// with `port` (host order) and `family`; the address is zeroed first. Malformed text, including
// trailing characters, is InvalidArgument.
void Platkit_NetworkAddress_Encode(Platkit_NetworkAddress* dstAddress, Platkit_NetworkAddress_Family family,
                                   const char* ip, uint16_t port, Platkit_ErrorState* errorState);

// Writes the address as text into `ipAddressBuffer` (skipped when null or `ipAddressBufferLen`
// is 0; InvalidBufferSize when the text and its zero do not fit), then the port in host order
// and the family to the outputs that are set. An address of family Invalid is InvalidArgument.
void Platkit_NetworkAddress_Decode(const Platkit_NetworkAddress* srcAddress, Platkit_NetworkAddress_Family* family,
                                   char* ipAddressBuffer, uint32_t ipAddressBufferLen, uint16_t* port,
                                   Platkit_ErrorState* errorState);
} // namespace OxlenClassic
