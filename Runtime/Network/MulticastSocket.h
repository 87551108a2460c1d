#pragma once
// A UDP socket that sends datagrams to one IPv4 destination: the player connection's
// announcement, by multicast or broadcast.
#include <cstddef>
#include <cstdint>

#include "Runtime/Network/Sockets.h"

class MulticastSocket : public Socket
{
public:
    MulticastSocket();

    // Sets the blocking mode, then the destination; false for a text that is no IPv4 address.
    bool Initialize(const char* ip, uint16_t port, bool blocking);
    bool SetTTL(uint8_t ttl);
    bool SetLoop(bool loop);
    bool SetBroadcast(bool broadcast);
    // The interface that multicast datagrams leave by, given by its IPv4 address.
    bool SetInterface(const char* ip);

    // One datagram to the destination.
    long Send(const void* data, size_t length);

private:
    // A sockaddr_in, kept opaque so that the header needs no system header.
    alignas(4) uint8_t m_Destination[16] = {};
};
