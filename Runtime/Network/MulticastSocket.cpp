#include "Runtime/Network/MulticastSocket.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "Runtime/Network/NetworkUtility.h"

static_assert(sizeof(sockaddr_in) == 16, "the destination is stored as 16 bytes");

MulticastSocket::MulticastSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
{
    SetReuseAddress(true);
}

bool MulticastSocket::Initialize(const char* ip, uint16_t port, bool blocking)
{
    if (!SetBlocking(blocking))
        return false;
    sockaddr_in destination;
    if (!MakeIPv4Address(ip, port, destination))
        return false;
    memcpy(m_Destination, &destination, sizeof(destination));
    return true;
}

bool MulticastSocket::SetTTL(uint8_t ttl)
{
    const unsigned char value = ttl;
    return !CheckError(setsockopt(m_SocketHandle, IPPROTO_IP, IP_MULTICAST_TTL, &value, sizeof(value)));
}

bool MulticastSocket::SetLoop(bool loop)
{
    const unsigned char value = loop ? 1 : 0;
    return !CheckError(setsockopt(m_SocketHandle, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof(value)));
}

bool MulticastSocket::SetBroadcast(bool broadcast)
{
    const int value = broadcast ? 1 : 0;
    return !CheckError(setsockopt(m_SocketHandle, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)));
}

bool MulticastSocket::SetInterface(const char* ip)
{
    in_addr address;
    if (ip == nullptr || inet_pton(AF_INET, ip, &address) != 1)
        return false;
    return !CheckError(setsockopt(m_SocketHandle, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof(address)));
}

long MulticastSocket::Send(const void* data, size_t length)
{
    return Socket::Send(data, length, reinterpret_cast<const sockaddr*>(m_Destination), sizeof(sockaddr_in));
}
