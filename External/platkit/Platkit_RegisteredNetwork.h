#pragma once
// Registered UDP: sockets whose send and receive requests refer to slices of registered page
// buffers and are processed one at a time through lock-free request and completion queues.
// Any thread may schedule, process, wait and dequeue at once; Close must not overlap other
// calls on the same socket.
#include <cstddef>
#include <cstdint>

#include "External/platkit/Platkit_ErrorState.h"
#include "External/platkit/Platkit_Memory.h"
#include "External/platkit/Platkit_NetworkAddress.h"

namespace OxlenClassic
{
struct Platkit_RegisteredNetwork_Buffer
{
    // The registered allocation's start; null for no buffer.
    void* id;
    Platkit_Memory_PageAllocation allocation;
};

static_assert(sizeof(Platkit_RegisteredNetwork_Buffer) == 32);

struct Platkit_RegisteredNetwork_BufferSlice
{
    void* id;
    // Buffer start + offset.
    void* data;
    uint32_t size;
    uint32_t offset;
};

static_assert(sizeof(Platkit_RegisteredNetwork_BufferSlice) == 24);

// A 24-byte slice holding a Platkit_NetworkAddress.
using Platkit_RegisteredNetwork_Endpoint = Platkit_RegisteredNetwork_BufferSlice;

struct Platkit_RegisteredNetwork_Request
{
    Platkit_RegisteredNetwork_BufferSlice payload;
    Platkit_RegisteredNetwork_Endpoint remoteEndpoint;
    uint64_t requestUserdata;
};

static_assert(sizeof(Platkit_RegisteredNetwork_Request) == 56);

enum class Platkit_RegisteredNetwork_CompletionStatus : uint32_t
{
    Failed = 0,
    Success = 1,
};

struct Platkit_RegisteredNetwork_CompletionResult
{
    Platkit_RegisteredNetwork_CompletionStatus status;
    uint32_t bytesTransferred;
    uint64_t requestUserdata;
};

static_assert(sizeof(Platkit_RegisteredNetwork_CompletionResult) == 16);

struct Platkit_RegisteredNetwork_Socket_UDP;

// A buffer over `pageAllocation`; a null allocation is InvalidArgument and gives id null.
Platkit_RegisteredNetwork_Buffer Platkit_RegisteredNetwork_Buffer_Register(Platkit_Memory_PageAllocation pageAllocation,
                                                                           Platkit_ErrorState* errorState);
void Platkit_RegisteredNetwork_Buffer_Deregister(Platkit_RegisteredNetwork_Buffer buffer);

// `size` bytes at `offset` in the buffer; the empty slice when they do not lie inside it.
Platkit_RegisteredNetwork_BufferSlice
Platkit_RegisteredNetwork_BufferSlice_Create(Platkit_RegisteredNetwork_Buffer buffer, uint32_t offset, uint32_t size);
Platkit_RegisteredNetwork_BufferSlice Platkit_RegisteredNetwork_BufferSlice_Empty();

// Writes `srcAddress` (zeros when null) into the slice, which needs at least 28 bytes, and
// returns it as a 24-byte endpoint.
Platkit_RegisteredNetwork_Endpoint
Platkit_RegisteredNetwork_Endpoint_Create(const Platkit_NetworkAddress* srcAddress,
                                          Platkit_RegisteredNetwork_BufferSlice dstSlice,
                                          Platkit_ErrorState* errorState);
Platkit_RegisteredNetwork_Endpoint Platkit_RegisteredNetwork_Endpoint_Empty();
void Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(Platkit_RegisteredNetwork_Endpoint endpoint,
                                                          Platkit_NetworkAddress* dstAddress,
                                                          Platkit_ErrorState* errorState);

// A UDP socket bound to `bindAddress` with send and receive sides of the given capacities (at
// most 2147483647 each, at least one not 0). Null on failure.
Platkit_RegisteredNetwork_Socket_UDP*
Platkit_RegisteredNetwork_Socket_UDP_Create(const Platkit_NetworkAddress* bindAddress,
                                            Platkit_NetworkAddress_AddressReuse endpointReuse, uint32_t sendQueueSize,
                                            uint32_t recvQueueSize, Platkit_ErrorState* errorState);

// Accept requests while the side has room (requests in flight plus results not dequeued);
// return how many were accepted.
uint32_t Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                           const Platkit_RegisteredNetwork_Request* requests,
                                                           uint32_t requestsCount, Platkit_ErrorState* errorState);
uint32_t Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                           const Platkit_RegisteredNetwork_Request* requests,
                                                           uint32_t requestsCount, Platkit_ErrorState* errorState);

// Performs one pending request; returns 1 when it completed, 0 when none was pending or it
// would block (it is then retried first).
uint32_t Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_ErrorState* errorState);
uint32_t Platkit_RegisteredNetwork_Socket_UDP_ProcessSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_ErrorState* errorState);

// True when results are waiting, waiting up to the timeout for them.
bool Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                               uint32_t timeoutInMilliseconds,
                                                               Platkit_ErrorState* errorState);
bool Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                               uint32_t timeoutInMilliseconds,
                                                               Platkit_ErrorState* errorState);

// Copy up to `resultsCount` results out; each frees room for one request.
uint32_t Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_RegisteredNetwork_CompletionResult results[],
                                                          uint32_t resultsCount, Platkit_ErrorState* errorState);
uint32_t Platkit_RegisteredNetwork_Socket_UDP_DequeueSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_RegisteredNetwork_CompletionResult results[],
                                                          uint32_t resultsCount, Platkit_ErrorState* errorState);

void Platkit_RegisteredNetwork_Socket_UDP_GetNetworkAddress(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                            Platkit_NetworkAddress* dstAddress,
                                                            Platkit_ErrorState* errorState);
// Closes the socket and frees its queues; null is ignored.
void Platkit_RegisteredNetwork_Socket_UDP_Close(Platkit_RegisteredNetwork_Socket_UDP* socket);
} // namespace OxlenClassic
