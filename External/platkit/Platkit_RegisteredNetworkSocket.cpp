// Registered UDP sockets. Each side (send, receive) keeps new requests in its scheduled queue,
// requests that would have blocked in its retry queue, and finished ones in its completion
// queue. The free-request counter bounds requests in flight plus results not yet dequeued by
// the side's capacity, so none of the three queues can stay full.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "External/platkit/Platkit_BoundedQueue.h"
#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_InternalMemory.h"
#include "External/platkit/Platkit_RegisteredNetwork.h"
#include "External/platkit/Platkit_Semaphore.h"
#include "External/platkit/Platkit_Socket.h"

namespace OxlenClassic
{
namespace
{
constexpr size_t kSocketAlignment = 64;
constexpr uint32_t kMaximumQueueSize = INT32_MAX;

struct Side
{
    explicit Side(uint32_t capacity)
        : scheduled(capacity), retry(capacity), completions(capacity), freeRequests(static_cast<int32_t>(capacity))
    {
        Platkit_EventSemaphore_Create(&completed);
    }

    ~Side() { Platkit_EventSemaphore_Free(&completed); }

    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    Platkit_BoundedQueue<Platkit_RegisteredNetwork_Request> scheduled;
    Platkit_BoundedQueue<Platkit_RegisteredNetwork_Request> retry;
    Platkit_BoundedQueue<Platkit_RegisteredNetwork_CompletionResult> completions;
    // Set while results wait in `completions`.
    Platkit_EventSemaphore completed;
    alignas(64) std::atomic<int32_t> freeRequests;
};
} // namespace

struct alignas(kSocketAlignment) Platkit_RegisteredNetwork_Socket_UDP
{
    Platkit_RegisteredNetwork_Socket_UDP(Platkit_Socket_Handle socket, uint32_t sendQueueSize, uint32_t recvQueueSize)
        : handle(socket), send(sendQueueSize), recv(recvQueueSize)
    {
    }

    Platkit_Socket_Handle handle;
    Side send;
    Side recv;
};

namespace
{
bool TakeFreeRequest(Side& side)
{
    int32_t free = side.freeRequests.load();
    while (free > 0)
    {
        if (side.freeRequests.compare_exchange_weak(free, free - 1))
            return true;
    }
    return false;
}

uint32_t Schedule(Platkit_RegisteredNetwork_Socket_UDP* socket, Side Platkit_RegisteredNetwork_Socket_UDP::*side,
                  const Platkit_RegisteredNetwork_Request* requests, uint32_t requestsCount,
                  Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    if (socket == nullptr || (requests == nullptr && requestsCount != 0))
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }
    Side& target = socket->*side;
    uint32_t accepted = 0;
    for (; accepted < requestsCount && TakeFreeRequest(target); ++accepted)
        target.scheduled.Push(requests[accepted]);
    return accepted;
}

bool NextRequest(Side& side, Platkit_RegisteredNetwork_Request& request)
{
    return side.retry.TryPop(request) || side.scheduled.TryPop(request);
}

void Complete(Side& side, const Platkit_RegisteredNetwork_Request& request, uint32_t bytesTransferred,
              const Platkit_ErrorState* errorState)
{
    const bool failed = Platkit_ErrorState_HasError(errorState);
    side.completions.Push(
        Platkit_RegisteredNetwork_CompletionResult{failed ? Platkit_RegisteredNetwork_CompletionStatus::Failed
                                                          : Platkit_RegisteredNetwork_CompletionStatus::Success,
                                                   failed ? 0 : bytesTransferred, request.requestUserdata});
    Platkit_EventSemaphore_Set(&side.completed);
}

// The endpoint's bytes, which the slice must hold in full.
bool HasAddressRoom(const Platkit_RegisteredNetwork_Endpoint& endpoint)
{
    return endpoint.data != nullptr && endpoint.size >= sizeof(Platkit_NetworkAddress);
}

uint32_t Dequeue(Platkit_RegisteredNetwork_Socket_UDP* socket, Side Platkit_RegisteredNetwork_Socket_UDP::*side,
                 Platkit_RegisteredNetwork_CompletionResult results[], uint32_t resultsCount,
                 Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    if (socket == nullptr || (results == nullptr && resultsCount != 0))
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }
    Side& source = socket->*side;
    uint32_t dequeued = 0;
    for (; dequeued < resultsCount && source.completions.TryPop(results[dequeued]); ++dequeued)
        source.freeRequests.fetch_add(1);
    if (dequeued < resultsCount)
    {
        Platkit_EventSemaphore_Reset(&source.completed);
        // A result completed between the last pop and the reset would otherwise wait unseen.
        if (source.completions.HasElement())
            Platkit_EventSemaphore_Set(&source.completed);
    }
    return dequeued;
}

bool WaitForCompleted(Platkit_RegisteredNetwork_Socket_UDP* socket, Side Platkit_RegisteredNetwork_Socket_UDP::*side,
                      uint32_t timeoutInMilliseconds, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return false;
    if (socket == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return false;
    }
    return Platkit_EventSemaphore_TryTimedAcquire(&(socket->*side).completed, timeoutInMilliseconds);
}
} // namespace

Platkit_RegisteredNetwork_Socket_UDP*
Platkit_RegisteredNetwork_Socket_UDP_Create(const Platkit_NetworkAddress* bindAddress,
                                            Platkit_NetworkAddress_AddressReuse endpointReuse, uint32_t sendQueueSize,
                                            uint32_t recvQueueSize, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return nullptr;
    // The free-request counters are signed 32-bit.
    if (bindAddress == nullptr || (sendQueueSize == 0 && recvQueueSize == 0) || sendQueueSize > kMaximumQueueSize ||
        recvQueueSize > kMaximumQueueSize)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return nullptr;
    }
    Platkit_NetworkAddress_Family family = Platkit_NetworkAddress_Family::Invalid;
    Platkit_NetworkAddress_Decode(bindAddress, &family, nullptr, 0, nullptr, errorState);
    const Platkit_Socket_Handle handle = Platkit_Socket_Create(family, Platkit_Socket_Protocol::UDP, errorState);
    Platkit_Socket_Bind(handle, bindAddress, endpointReuse, errorState);
    if (Platkit_ErrorState_HasError(errorState))
    {
        Platkit_Socket_Close(handle);
        return nullptr;
    }
    void* storage = Platkit_Internal_Memory_AlignedAllocate(sizeof(Platkit_RegisteredNetwork_Socket_UDP),
                                                            alignof(Platkit_RegisteredNetwork_Socket_UDP));
    return new (storage) Platkit_RegisteredNetwork_Socket_UDP(handle, sendQueueSize, recvQueueSize);
}

uint32_t Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                           const Platkit_RegisteredNetwork_Request* requests,
                                                           uint32_t requestsCount, Platkit_ErrorState* errorState)
{
    return Schedule(socket, &Platkit_RegisteredNetwork_Socket_UDP::recv, requests, requestsCount, errorState);
}

uint32_t Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                           const Platkit_RegisteredNetwork_Request* requests,
                                                           uint32_t requestsCount, Platkit_ErrorState* errorState)
{
    return Schedule(socket, &Platkit_RegisteredNetwork_Socket_UDP::send, requests, requestsCount, errorState);
}

uint32_t Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    if (socket == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }
    Platkit_RegisteredNetwork_Request request;
    if (!NextRequest(socket->recv, request))
        return 0;

    // Check the endpoint first, so that a datagram is never taken only to be dropped.
    const Platkit_RegisteredNetwork_Endpoint& endpoint = request.remoteEndpoint;
    Platkit_NetworkAddress sender = {};
    Platkit_Socket_Message message = {&sender, request.payload.data, request.payload.size};
    uint32_t received = 0;
    if (endpoint.data != nullptr && !HasAddressRoom(endpoint))
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
    else
        received = Platkit_Socket_UDP_Recv(socket->handle, &message, 1, errorState);

    if (!Platkit_ErrorState_HasError(errorState))
    {
        if (received == 0)
        {
            socket->recv.retry.Push(request);
            return 0;
        }
        if (endpoint.data != nullptr)
            memcpy(endpoint.data, &sender, sizeof(sender));
    }
    Complete(socket->recv, request, message.dataLen, errorState);
    return 1;
}

uint32_t Platkit_RegisteredNetwork_Socket_UDP_ProcessSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    if (socket == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }
    Platkit_RegisteredNetwork_Request request;
    if (!NextRequest(socket->send, request))
        return 0;

    Platkit_NetworkAddress remote;
    uint32_t sent = 0;
    if (!HasAddressRoom(request.remoteEndpoint))
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
    else
    {
        memcpy(&remote, request.remoteEndpoint.data, sizeof(remote));
        Platkit_Socket_Message message = {&remote, request.payload.data, request.payload.size};
        sent = Platkit_Socket_UDP_Send(socket->handle, &message, 1, errorState);
    }

    if (!Platkit_ErrorState_HasError(errorState) && sent == 0)
    {
        socket->send.retry.Push(request);
        return 0;
    }
    Complete(socket->send, request, request.payload.size, errorState);
    return 1;
}

bool Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                               uint32_t timeoutInMilliseconds,
                                                               Platkit_ErrorState* errorState)
{
    return WaitForCompleted(socket, &Platkit_RegisteredNetwork_Socket_UDP::recv, timeoutInMilliseconds, errorState);
}

bool Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                               uint32_t timeoutInMilliseconds,
                                                               Platkit_ErrorState* errorState)
{
    return WaitForCompleted(socket, &Platkit_RegisteredNetwork_Socket_UDP::send, timeoutInMilliseconds, errorState);
}

uint32_t Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_RegisteredNetwork_CompletionResult results[],
                                                          uint32_t resultsCount, Platkit_ErrorState* errorState)
{
    return Dequeue(socket, &Platkit_RegisteredNetwork_Socket_UDP::recv, results, resultsCount, errorState);
}

uint32_t Platkit_RegisteredNetwork_Socket_UDP_DequeueSend(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                          Platkit_RegisteredNetwork_CompletionResult results[],
                                                          uint32_t resultsCount, Platkit_ErrorState* errorState)
{
    return Dequeue(socket, &Platkit_RegisteredNetwork_Socket_UDP::send, results, resultsCount, errorState);
}

void Platkit_RegisteredNetwork_Socket_UDP_GetNetworkAddress(Platkit_RegisteredNetwork_Socket_UDP* socket,
                                                            Platkit_NetworkAddress* dstAddress,
                                                            Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (socket == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    Platkit_Socket_GetAddress(socket->handle, dstAddress, errorState);
}

void Platkit_RegisteredNetwork_Socket_UDP_Close(Platkit_RegisteredNetwork_Socket_UDP* socket)
{
    if (socket == nullptr)
        return;
    Platkit_Socket_Close(socket->handle);
    socket->~Platkit_RegisteredNetwork_Socket_UDP();
    Platkit_Internal_Memory_AlignedFree(socket);
}
} // namespace OxlenClassic
