#include "Runtime/Network/NetworkUtility.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Runtime/Core/Format/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/StringParsing.h"
#include "Runtime/Utilities/StringSplitting.h"

namespace
{
// Any routable address selects the outgoing interface; a connected UDP socket sends nothing.
// This one is reserved for documentation, so even a stray datagram would reach nobody.
constexpr char kRouteProbeAddress[] = "198.51.100.1";
constexpr int kMaxHostNameLength = 128;

void PrintSystemError(const char* text)
{
    printf_console("%s: %s\n", text, strerror(errno));
}

bool ReadPort(core::string_ref text, uint16_t& port)
{
    unsigned int number = 0;
    if (!TryParseInteger(text, number) || number > 65535)
        return false;
    port = static_cast<uint16_t>(number);
    return true;
}
} // namespace

bool NetworkInitialize()
{
    return true;
}

void NetworkCleanup() {}

bool GetNetworkStackReady()
{
    return true;
}

core::string GetLocalIP()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (descriptor < 0)
    {
        PrintSystemError("GetLocalIP: Error setting socket");
        return core::string("0.0.0.0");
    }
    sockaddr_in probe;
    memset(&probe, 0, sizeof(probe));
    probe.sin_family = AF_INET;
    probe.sin_port = htons(80);
    inet_pton(AF_INET, kRouteProbeAddress, &probe.sin_addr);

    bool found = false;
    sockaddr_in local;
    socklen_t length = sizeof(local);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&probe), sizeof(probe)) < 0)
        PrintSystemError("GetLocalIP: Error during connect");
    else if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) < 0)
        PrintSystemError("GetLocalIP: Error using getsockname");
    else
        found = true;
    close(descriptor);
    if (found)
        return InAddrToIP(local);

    LocalIPTable ips;
    if (GetIPs(ips) > 0)
        return core::string(ips[0]);
    return core::string("0.0.0.0");
}

int GetIPs(LocalIPTable& ips)
{
    memset(ips, 0, sizeof(ips));
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) < 0)
    {
        PrintSystemError("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr && count < kMaxLocalIPs; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, ips[count], kLocalIPLength) == nullptr)
        {
            printf_console("%s: inet_ntop failed!\n", entry->ifa_name);
            ips[count][0] = '\0';
            continue;
        }
        // The loopback address is not counted: the next address overwrites it.
        if (strcmp(ips[count], "127.0.0.1") == 0)
        {
            ips[count][0] = '\0';
            continue;
        }
        ++count;
    }
    freeifaddrs(interfaces);
    return count;
}

core::string GetHostName()
{
    char name[kMaxHostNameLength + 1] = {};
    if (gethostname(name, kMaxHostNameLength) != 0)
    {
        printf_console("Failed to get host name - returning IP\n");
        return GetLocalIP();
    }
    name[kMaxHostNameLength] = '\0';
    return core::string(name);
}

bool GetIPAndPort(core::string_ref text, core::string& ip, uint16_t& port)
{
    if (text.empty())
        return true;
    if (text[0] == ':')
        return ReadPort(text.substr(1), port);
    dynamic_array<core::string_ref> parts(kMemTempAlloc);
    core::Split(text, ':', parts);
    if (parts.size() == 1)
    {
        ip.assign(parts[0]);
    }
    else if (parts.size() == 2)
    {
        if (!ReadPort(parts[1], port))
            return false;
        ip.assign(parts[0]);
    }
    else
    {
        ErrorString(core::Format("Unsupported address format: {0}", text).c_str());
        ip.assign(text);
    }
    return true;
}

core::string InAddrToIP(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return core::string(text);
}

bool MakeIPv4Address(const char* ip, uint16_t port, sockaddr_in& address)
{
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return ip != nullptr && inet_pton(AF_INET, ip, &address.sin_addr) == 1;
}
