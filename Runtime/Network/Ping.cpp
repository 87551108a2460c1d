#include "Runtime/Network/Ping.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
profiling::Marker s_PingMarker(profiling::kProfilerCategoryNetwork, "Ping", profiling::Marker::kFlagNone);

constexpr size_t kEchoRequestSize = 64;
constexpr size_t kEchoHeaderSize = 8;
constexpr int kReceiveBufferSize = 61440;

void PrintSystemError(const char* text)
{
    printf_console("%s: %s\n", text, strerror(errno));
}

// RFC 1071: the ones' complement of the ones' complement sum of the 16-bit words.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
    {
        uint16_t word;
        memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if ((length & 1) != 0)
        sum += bytes[length - 1];
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

void BuildEchoRequest(uint8_t (&packet)[kEchoRequestSize], bool ipv6)
{
    memset(packet, 0, sizeof(packet));
    packet[0] = ipv6 ? 128 : 8; // echo request type; code, identifier and sequence stay 0
    memset(packet + kEchoHeaderSize, 'X', kEchoRequestSize - kEchoHeaderSize);
    // For ICMPv6 the system fills the checksum, which covers a pseudo-header only it knows.
    if (!ipv6)
    {
        const uint16_t checksum = InternetChecksum(packet, sizeof(packet));
        memcpy(packet + 2, &checksum, 2);
    }
}

bool IsIPv4MappedIPv6(const sockaddr* address)
{
    if (address->sa_family != AF_INET6)
        return false;
    const uint8_t* bytes = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
    static const uint8_t kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return memcmp(bytes, kPrefix, sizeof(kPrefix)) == 0;
}

// Runs the echo; the time stays -1 on every failure.
void RunPing(Ping& ping)
{
    ping.SetTime(-1);
    ping.SetIsDone(false);
    const core::string ip = ping.GetIP();
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        return;
    }

    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* results = nullptr;
    if (getaddrinfo(ip.c_str(), nullptr, &hints, &results) != 0 || results == nullptr)
    {
        ErrorString("Incorrectly formatted IP address.");
        return;
    }
    const addrinfo& target = *results;
    if (IsIPv4MappedIPv6(target.ai_addr))
    {
        ErrorString("Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
        freeaddrinfo(results);
        return;
    }

    const bool ipv6 = target.ai_family == AF_INET6;
    const int descriptor =
        socket(target.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, ipv6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    if (descriptor < 0)
    {
        ErrorString("Cannot open socket");
        freeaddrinfo(results);
        return;
    }
    const int bufferSize = kReceiveBufferSize;
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
    const timeval timeout = {1, 0};
    if (setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) < 0)
    {
        ErrorString("Ping: Error setting socket options");
        close(descriptor);
        freeaddrinfo(results);
        return;
    }
    const bool connected = connect(descriptor, target.ai_addr, target.ai_addrlen) == 0;
    freeaddrinfo(results);
    if (!connected)
    {
        PrintSystemError("Ping: Error during connect");
        ping.SetIsDone(true);
        close(descriptor);
        return;
    }

    uint8_t packet[kEchoRequestSize];
    BuildEchoRequest(packet, ipv6);
    const double start = OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds();
    if (send(descriptor, packet, sizeof(packet), MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(packet)))
    {
        PrintSystemError("Ping: Error sending ICMP packet");
        close(descriptor);
        return;
    }

    uint8_t reply[kEchoRequestSize];
    const ssize_t received = recv(descriptor, reply, sizeof(reply), 0);
    int32_t time = -1;
    if (received < 0)
    {
        PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    }
    else if (received == 0)
    {
        printf_console("Ping: Nothing to receive");
        close(descriptor);
        return;
    }
    else
    {
        const double elapsed = OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds() - start;
        time = static_cast<int32_t>(elapsed * 1000.0);
    }
    if (close(descriptor) != 0)
        PrintSystemError("Ping: Error closing socket");
    ping.SetTime(time);
    ping.SetIsDone(true);
}
} // namespace

Ping* Ping::Create(core::string_ref address)
{
    return OXLEN_NEW(Ping, kMemNetwork)(address);
}

Ping::Ping(core::string_ref address) : m_IP(address, kMemNetwork) {}

void Ping::Retain()
{
    m_RefCount.fetch_add(1);
}

void Ping::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
    {
        Ping* self = this;
        OXLEN_DELETE(self, kMemNetwork);
    }
}

int32_t Ping::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

bool Ping::GetIsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IsDone;
}

core::string Ping::GetIP()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IP;
}

void Ping::SetTime(int32_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = time;
}

void Ping::SetIsDone(bool done)
{
    Mutex::AutoLock lock(m_Mutex);
    m_IsDone = done;
}

void PingImpl(Ping* ping)
{
    {
        ProfilerMarkerScope sample(s_PingMarker);
        RunPing(*ping);
    }
    ping->Release();
}
