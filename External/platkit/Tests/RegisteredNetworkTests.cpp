#include <chrono>
#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_RegisteredNetwork.h"
#include "External/platkit/Tests/SocketTestSupport.h"

using namespace OxlenClassic;

namespace
{
const uint64_t kPageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));

// One registered page for payloads and endpoints.
class RegisteredBuffer
{
public:
    RegisteredBuffer()
    {
        Platkit_ErrorState errorState = {};
        m_Pages = Platkit_Memory_AllocatePages(kPageSize, 1, 1, Platkit_Memory_PageState::ReadWrite, &errorState);
        buffer = Platkit_RegisteredNetwork_Buffer_Register(m_Pages, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    }

    ~RegisteredBuffer()
    {
        Platkit_RegisteredNetwork_Buffer_Deregister(buffer);
        Platkit_ErrorState errorState = {};
        Platkit_Memory_ReleasePages(m_Pages, &errorState);
    }

    Platkit_RegisteredNetwork_BufferSlice Slice(uint32_t offset, uint32_t size) const
    {
        return Platkit_RegisteredNetwork_BufferSlice_Create(buffer, offset, size);
    }

    Platkit_RegisteredNetwork_Endpoint Endpoint(uint32_t offset, const Platkit_NetworkAddress* address) const
    {
        Platkit_ErrorState errorState = {};
        const Platkit_RegisteredNetwork_Endpoint endpoint =
            Platkit_RegisteredNetwork_Endpoint_Create(address, Slice(offset, 32), &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
        return endpoint;
    }

    char* At(uint32_t offset) const { return static_cast<char*>(buffer.id) + offset; }

    Platkit_RegisteredNetwork_Buffer buffer;

private:
    Platkit_Memory_PageAllocation m_Pages;
};

Platkit_RegisteredNetwork_Socket_UDP* CreateLoopbackSocket(uint32_t sendQueueSize, uint32_t recvQueueSize,
                                                           Platkit_NetworkAddress* bound)
{
    const Platkit_NetworkAddress any = LoopbackAddress();
    Platkit_ErrorState errorState = {};
    Platkit_RegisteredNetwork_Socket_UDP* socket =
        Platkit_RegisteredNetwork_Socket_UDP_Create(&any, kNoReuse, sendQueueSize, recvQueueSize, &errorState);
    Platkit_RegisteredNetwork_Socket_UDP_GetNetworkAddress(socket, bound, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    return socket;
}

using ProcessFunction = uint32_t (*)(Platkit_RegisteredNetwork_Socket_UDP*, Platkit_ErrorState*);

// Processes until one request completes, for at most five seconds.
bool ProcessOne(ProcessFunction process, Platkit_RegisteredNetwork_Socket_UDP* socket, Platkit_ErrorState* errorState)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (process(socket, errorState) == 1)
            return true;
        if (errorState->code != Platkit_ErrorCode::Success)
            return false;
    }
    return false;
}

TEST(RegisteredNetworkBuffer, RegistersPageAllocations)
{
    Platkit_ErrorState errorState = {};
    const Platkit_RegisteredNetwork_Buffer none =
        Platkit_RegisteredNetwork_Buffer_Register(Platkit_Memory_PageAllocation{}, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    EXPECT_EQ(none.id, nullptr);

    RegisteredBuffer registered;
    EXPECT_NE(registered.buffer.id, nullptr);
    EXPECT_EQ(registered.buffer.id, registered.buffer.allocation.ptr);
}

TEST(RegisteredNetworkBuffer, SlicesLieInsideTheirBuffer)
{
    RegisteredBuffer registered;
    const uint32_t pageSize = static_cast<uint32_t>(kPageSize);
    const Platkit_RegisteredNetwork_BufferSlice slice = registered.Slice(100, 50);
    EXPECT_EQ(slice.id, registered.buffer.id);
    EXPECT_EQ(slice.data, registered.At(100));
    EXPECT_EQ(slice.size, 50u);
    EXPECT_EQ(slice.offset, 100u);
    EXPECT_EQ(registered.Slice(0, pageSize).size, pageSize);

    const Platkit_RegisteredNetwork_BufferSlice empty = Platkit_RegisteredNetwork_BufferSlice_Empty();
    for (const Platkit_RegisteredNetwork_BufferSlice outside :
         {registered.Slice(pageSize - 10, 11), registered.Slice(0, pageSize + 1), registered.Slice(UINT32_MAX, 2),
          Platkit_RegisteredNetwork_BufferSlice_Create(Platkit_RegisteredNetwork_Buffer{}, 0, 1)})
        EXPECT_EQ(memcmp(&outside, &empty, sizeof(empty)), 0);
}

TEST(RegisteredNetworkEndpoint, NeedsTwentyEightBytesAndHoldsTwentyFour)
{
    RegisteredBuffer registered;
    const Platkit_NetworkAddress address = LoopbackAddress(4242);
    Platkit_ErrorState errorState = {};
    Platkit_RegisteredNetwork_Endpoint_Create(&address, registered.Slice(0, 24), &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidBufferSize);

    errorState = {};
    const Platkit_RegisteredNetwork_Endpoint endpoint =
        Platkit_RegisteredNetwork_Endpoint_Create(&address, registered.Slice(64, 28), &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_EQ(endpoint.size, 24u);
    EXPECT_EQ(endpoint.data, registered.At(64));
    EXPECT_EQ(memcmp(registered.At(64), &address, sizeof(address)), 0);

    Platkit_NetworkAddress copy = {};
    Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(endpoint, &copy, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_EQ(memcmp(&copy, &address, sizeof(address)), 0);

    // Without an address the endpoint holds zeros.
    memset(registered.At(128), 0xAA, 32);
    Platkit_RegisteredNetwork_Endpoint_Create(nullptr, registered.Slice(128, 32), &errorState);
    const Platkit_NetworkAddress zero = {};
    EXPECT_EQ(memcmp(registered.At(128), &zero, sizeof(zero)), 0);
}

TEST(RegisteredNetworkEndpoint, RefusesMissingPartsAndShortSlices)
{
    RegisteredBuffer registered;
    Platkit_NetworkAddress address;
    Platkit_ErrorState errorState = {};
    Platkit_RegisteredNetwork_Endpoint_Create(&address, Platkit_RegisteredNetwork_BufferSlice_Empty(), &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    errorState = {};
    Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(Platkit_RegisteredNetwork_Endpoint_Empty(), &address,
                                                         &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    errorState = {};
    const Platkit_RegisteredNetwork_Endpoint endpoint = registered.Endpoint(0, nullptr);
    Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(endpoint, nullptr, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    errorState = {};
    Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(registered.Slice(0, 23), &address, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidBufferSize);
}

TEST(RegisteredNetworkSocket, CreateChecksItsArguments)
{
    const Platkit_NetworkAddress loopback = LoopbackAddress();
    const Platkit_NetworkAddress unset = {};
    const struct
    {
        const Platkit_NetworkAddress* address;
        uint32_t sendQueueSize;
        uint32_t recvQueueSize;
    } cases[] = {{nullptr, 1, 1}, {&loopback, 0, 0}, {&unset, 1, 1}, {&loopback, 0x80000000u, 1}};
    for (const auto& c : cases)
    {
        Platkit_ErrorState errorState = {};
        EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_Create(c.address, kNoReuse, c.sendQueueSize, c.recvQueueSize,
                                                              &errorState),
                  nullptr);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    }

    // A port already taken fails the bind; the socket is closed again.
    Platkit_NetworkAddress bound;
    Platkit_RegisteredNetwork_Socket_UDP* first = CreateLoopbackSocket(1, 1, &bound);
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_Create(&bound, kNoReuse, 1, 1, &errorState), nullptr);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::AddressInUse);
    Platkit_RegisteredNetwork_Socket_UDP_Close(first);
    Platkit_RegisteredNetwork_Socket_UDP_Close(nullptr);
}

TEST(RegisteredNetworkSocket, SendsAndReceivesOverLoopback)
{
    RegisteredBuffer registered;
    Platkit_NetworkAddress senderAddress;
    Platkit_NetworkAddress receiverAddress;
    Platkit_RegisteredNetwork_Socket_UDP* sender = CreateLoopbackSocket(2, 0, &senderAddress);
    Platkit_RegisteredNetwork_Socket_UDP* receiver = CreateLoopbackSocket(0, 2, &receiverAddress);

    // Nothing to receive yet: the request is kept for a retry.
    Platkit_ErrorState errorState = {};
    memset(registered.At(1024), 'x', 64);
    const Platkit_RegisteredNetwork_Request recvRequest = {registered.Slice(1024, 64),
                                                           registered.Endpoint(2048, nullptr), 11};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv(receiver, &recvRequest, 1, &errorState), 1u);
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv(receiver, &errorState), 0u);
    EXPECT_FALSE(Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedRecv(receiver, 0, &errorState));

    const char payload[] = "registered payload";
    memcpy(registered.At(0), payload, sizeof(payload));
    const Platkit_RegisteredNetwork_Request sendRequest = {registered.Slice(0, sizeof(payload)),
                                                           registered.Endpoint(512, &receiverAddress), 22};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(sender, &sendRequest, 1, &errorState), 1u);
    ASSERT_TRUE(ProcessOne(&Platkit_RegisteredNetwork_Socket_UDP_ProcessSend, sender, &errorState));
    EXPECT_TRUE(Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend(sender, 1000, &errorState));

    Platkit_RegisteredNetwork_CompletionResult results[2] = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_DequeueSend(sender, results, 2, &errorState), 1u);
    EXPECT_EQ(results[0].status, Platkit_RegisteredNetwork_CompletionStatus::Success);
    EXPECT_EQ(results[0].bytesTransferred, sizeof(payload));
    EXPECT_EQ(results[0].requestUserdata, 22u);
    EXPECT_FALSE(Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend(sender, 0, &errorState));

    ASSERT_TRUE(ProcessOne(&Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv, receiver, &errorState));
    EXPECT_TRUE(Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedRecv(receiver, 1000, &errorState));
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv(receiver, results, 2, &errorState), 1u);
    EXPECT_EQ(results[0].status, Platkit_RegisteredNetwork_CompletionStatus::Success);
    EXPECT_EQ(results[0].bytesTransferred, sizeof(payload));
    EXPECT_EQ(results[0].requestUserdata, 11u);
    EXPECT_STREQ(registered.At(1024), payload);
    EXPECT_EQ(registered.At(1024)[sizeof(payload)], 'x');

    Platkit_NetworkAddress from;
    Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(recvRequest.remoteEndpoint, &from, &errorState);
    EXPECT_EQ(memcmp(&from, &senderAddress, sizeof(from)), 0);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);

    Platkit_RegisteredNetwork_Socket_UDP_Close(sender);
    Platkit_RegisteredNetwork_Socket_UDP_Close(receiver);
}

TEST(RegisteredNetworkSocket, SideAcceptsAsManyRequestsAsItsCapacity)
{
    RegisteredBuffer registered;
    Platkit_NetworkAddress address;
    Platkit_RegisteredNetwork_Socket_UDP* socket = CreateLoopbackSocket(4, 0, &address);
    const Platkit_RegisteredNetwork_Request request = {registered.Slice(0, 8), registered.Endpoint(64, &address), 5};
    const Platkit_RegisteredNetwork_Request requests[5] = {request, request, request, request, request};

    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(socket, requests, 5, &errorState), 4u);
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(socket, requests, 1, &errorState), 0u);

    // A completed request still holds its room until its result is dequeued.
    ASSERT_TRUE(ProcessOne(&Platkit_RegisteredNetwork_Socket_UDP_ProcessSend, socket, &errorState));
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(socket, requests, 1, &errorState), 0u);
    Platkit_RegisteredNetwork_CompletionResult result;
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_DequeueSend(socket, &result, 1, &errorState), 1u);
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(socket, requests, 5, &errorState), 1u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);

    // The receive side has no room at all.
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv(socket, requests, 1, &errorState), 0u);
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv(socket, &errorState), 0u);
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv(socket, &result, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    Platkit_RegisteredNetwork_Socket_UDP_Close(socket);
}

TEST(RegisteredNetworkSocket, RequestWithoutEndpointCompletesAsFailed)
{
    RegisteredBuffer registered;
    Platkit_NetworkAddress address;
    Platkit_RegisteredNetwork_Socket_UDP* socket = CreateLoopbackSocket(1, 1, &address);
    const Platkit_RegisteredNetwork_Request request = {registered.Slice(0, 8),
                                                       Platkit_RegisteredNetwork_Endpoint_Empty(), 9};
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(socket, &request, 1, &errorState), 1u);
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ProcessSend(socket, &errorState), 1u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    errorState = {};
    Platkit_RegisteredNetwork_CompletionResult result;
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_DequeueSend(socket, &result, 1, &errorState), 1u);
    EXPECT_EQ(result.status, Platkit_RegisteredNetwork_CompletionStatus::Failed);
    EXPECT_EQ(result.bytesTransferred, 0u);
    EXPECT_EQ(result.requestUserdata, 9u);
    Platkit_RegisteredNetwork_Socket_UDP_Close(socket);
}

TEST(RegisteredNetworkSocket, NullSocketAndArraysAreInvalidArgument)
{
    Platkit_ErrorState errorState = {};
    Platkit_RegisteredNetwork_CompletionResult result;
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(nullptr, nullptr, 0, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv(nullptr, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_FALSE(Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend(nullptr, 0, &errorState));
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv(nullptr, &result, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    Platkit_NetworkAddress address;
    Platkit_RegisteredNetwork_Socket_UDP* socket = CreateLoopbackSocket(1, 1, &address);
    errorState = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv(socket, nullptr, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_RegisteredNetwork_Socket_UDP_DequeueSend(socket, nullptr, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    Platkit_RegisteredNetwork_Socket_UDP_Close(socket);
}
} // namespace
