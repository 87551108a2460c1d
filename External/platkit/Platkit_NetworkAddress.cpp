// Address text in both directions: parsing through the system's strict parser, printing with
// the longest run of zero groups compressed.
#include "External/platkit/Platkit_NetworkAddress.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "External/platkit/Platkit_ErrorStateReport.h"

namespace OxlenClassic
{
namespace
{
// Large enough for eight full groups or a mapped IPv4 tail.
constexpr size_t kScratchSize = 100;

bool IsIPv4Mapped(const uint8_t* data)
{
    static const uint8_t kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return memcmp(data, kPrefix, sizeof(kPrefix)) == 0;
}

unsigned Group(const uint8_t* data, int index)
{
    return static_cast<unsigned>(data[index * 2] << 8 | data[index * 2 + 1]);
}

bool IsZeroRunCharacter(char c)
{
    return c == ':' || c == '0';
}

// Replaces the longest run of ":" and "0" that starts the text or starts at a ":" (the first on
// ties) by "::" when it covers at least two zero groups, i.e. is longer than 3 characters.
// Groups are printed without leading zeros, so such a run never ends inside a group.
void CompressZeroGroups(char* text)
{
    size_t bestStart = 0;
    size_t bestLength = 0;
    const size_t length = strlen(text);
    for (size_t start = 0; start < length; ++start)
    {
        if (start != 0 && text[start] != ':')
            continue;
        size_t end = start;
        while (end < length && IsZeroRunCharacter(text[end]))
            ++end;
        if (end - start > bestLength)
        {
            bestStart = start;
            bestLength = end - start;
        }
    }
    if (bestLength <= 3)
        return;
    text[bestStart] = ':';
    text[bestStart + 1] = ':';
    memmove(text + bestStart + 2, text + bestStart + bestLength, length - bestStart - bestLength + 1);
}

void FormatIPv6(const uint8_t* data, char* text)
{
    if (IsIPv4Mapped(data))
        snprintf(text, kScratchSize, "%x:%x:%x:%x:%x:%x:%d.%d.%d.%d", Group(data, 0), Group(data, 1), Group(data, 2),
                 Group(data, 3), Group(data, 4), Group(data, 5), data[12], data[13], data[14], data[15]);
    else
        snprintf(text, kScratchSize, "%x:%x:%x:%x:%x:%x:%x:%x", Group(data, 0), Group(data, 1), Group(data, 2),
                 Group(data, 3), Group(data, 4), Group(data, 5), Group(data, 6), Group(data, 7));
    CompressZeroGroups(text);
}
} // namespace

void Platkit_NetworkAddress_Encode(Platkit_NetworkAddress* dstAddress, Platkit_NetworkAddress_Family family,
                                   const char* ip, uint16_t port, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (dstAddress == nullptr || ip == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    *dstAddress = Platkit_NetworkAddress{};

    // inet_pton takes exactly the accepted forms: no leading zeros or parts above 255 in
    // IPv4, at most one "::", a dotted tail only where two groups remain, nothing trailing.
    int parsed = 0;
    if (family == Platkit_NetworkAddress_Family::IPv4)
        parsed = inet_pton(AF_INET, ip, dstAddress->data);
    else if (family == Platkit_NetworkAddress_Family::IPv6)
        parsed = inet_pton(AF_INET6, ip, dstAddress->data);
    if (parsed != 1)
    {
        *dstAddress = Platkit_NetworkAddress{};
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    dstAddress->port[0] = static_cast<uint8_t>(port >> 8);
    dstAddress->port[1] = static_cast<uint8_t>(port);
    dstAddress->family = family;
}

void Platkit_NetworkAddress_Decode(const Platkit_NetworkAddress* srcAddress, Platkit_NetworkAddress_Family* family,
                                   char* ipAddressBuffer, uint32_t ipAddressBufferLen, uint16_t* port,
                                   Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (srcAddress == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }

    const bool isIPv4 = srcAddress->family == Platkit_NetworkAddress_Family::IPv4;
    const bool isIPv6 = srcAddress->family == Platkit_NetworkAddress_Family::IPv6;
    if (!isIPv4 && !isIPv6)
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
    else if (ipAddressBuffer != nullptr && ipAddressBufferLen != 0)
    {
        char text[kScratchSize];
        const uint8_t* data = srcAddress->data;
        if (isIPv4)
            snprintf(text, sizeof(text), "%d.%d.%d.%d", data[0], data[1], data[2], data[3]);
        else
            FormatIPv6(data, text);
        const size_t needed = strlen(text) + 1;
        if (needed > ipAddressBufferLen)
            Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::InvalidBufferSize);
        else
            memcpy(ipAddressBuffer, text, needed);
    }

    if (port != nullptr)
        *port = static_cast<uint16_t>(srcAddress->port[0] << 8 | srcAddress->port[1]);
    if (family != nullptr)
        *family = srcAddress->family;
}
} // namespace OxlenClassic
