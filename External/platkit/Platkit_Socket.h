#pragma once
// Non-blocking TCP and UDP sockets. "Try again" conditions (would block, connection in
// progress, no buffer space) are not errors: the operation returns 0 or what it did so far.
#include <cstdint>

#include "External/platkit/Platkit_ErrorState.h"
#include "External/platkit/Platkit_NetworkAddress.h"

namespace OxlenClassic
{
// The system socket descriptor.
using Platkit_Socket_Handle = int64_t;
constexpr Platkit_Socket_Handle Platkit_Socket_Handle_Invalid = -1;

enum class Platkit_Socket_Protocol : int32_t
{
    UDP = 1,
    TCP = 2,
};

// Event bits of a poll entry.
enum Platkit_Socket_PollEvents : uint32_t
{
    Platkit_Socket_PollEvents_Readable = 1,
    Platkit_Socket_PollEvents_Writable = 2,
    // An outgoing TCP connection completed; not to be asked together with the other two.
    Platkit_Socket_PollEvents_Connected = 4,
};

struct Platkit_Socket_PollFd
{
    Platkit_Socket_Handle handle;
    uint32_t requestedEvents;
    uint32_t resultEvents;
    // Receives this socket's own failure (pending error, hang-up).
    Platkit_ErrorState* errorState;
};

static_assert(sizeof(Platkit_Socket_PollFd) == 24);

struct Platkit_Socket_Message
{
    Platkit_NetworkAddress* address;
    void* data;
    uint32_t dataLen;
};

static_assert(sizeof(Platkit_Socket_Message) == 24);

// Opens a non-blocking socket; IPv6 sockets take IPv6 only. Returns the handle or -1.
Platkit_Socket_Handle Platkit_Socket_Create(Platkit_NetworkAddress_Family family, Platkit_Socket_Protocol protocol,
                                            Platkit_ErrorState* errorState);
// With reuse, allows rebinding the address (and sharing the port between UDP sockets).
void Platkit_Socket_Bind(Platkit_Socket_Handle socket, const Platkit_NetworkAddress* address,
                         Platkit_NetworkAddress_AddressReuse addressReuse, Platkit_ErrorState* errorState);
// Starts a connection of a stream socket; its completion shows as the Connected poll event.
void Platkit_Socket_TCP_Connect(Platkit_Socket_Handle socket, const Platkit_NetworkAddress* address,
                                Platkit_NetworkAddress_AddressReuse addressReuse, Platkit_ErrorState* errorState);
// Waits up to `timeoutInMilliseconds` for the requested events; each entry's failures go to its
// own error state.
void Platkit_Socket_Poll(Platkit_Socket_PollFd* sockets, uint32_t socketsCount, uint32_t timeoutInMilliseconds,
                         Platkit_ErrorState* errorState);
// The local address of a bound socket.
void Platkit_Socket_GetAddress(Platkit_Socket_Handle socket, Platkit_NetworkAddress* address,
                               Platkit_ErrorState* errorState);
void Platkit_Socket_TCP_Listen(Platkit_Socket_Handle socket, Platkit_ErrorState* errorState);
// A new non-blocking socket, or -1 (without error) when no connection is waiting.
Platkit_Socket_Handle Platkit_Socket_TCP_Accept(Platkit_Socket_Handle socket, Platkit_ErrorState* errorState);
// Sends each message to its address in order; returns how many were sent.
uint32_t Platkit_Socket_UDP_Send(Platkit_Socket_Handle socket, Platkit_Socket_Message messages[],
                                 uint32_t messagesCount, Platkit_ErrorState* errorState);
uint32_t Platkit_Socket_TCP_Send(Platkit_Socket_Handle socket, const void* data, uint32_t dataLen,
                                 Platkit_ErrorState* errorState);
// Receives one datagram into each message in order: its length goes into dataLen (never more
// than the buffer) and its sender into *address when set. Returns how many were received.
uint32_t Platkit_Socket_UDP_Recv(Platkit_Socket_Handle socket, Platkit_Socket_Message messages[],
                                 uint32_t messagesCount, Platkit_ErrorState* errorState);
// Returns the bytes received; a closed peer is Disconnected.
uint32_t Platkit_Socket_TCP_Recv(Platkit_Socket_Handle socket, void* data, uint32_t dataLen,
                                 Platkit_ErrorState* errorState);
void Platkit_Socket_Close(Platkit_Socket_Handle socket);
} // namespace OxlenClassic
