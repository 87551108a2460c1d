// Registered buffers, their slices and the endpoints stored in them.
#include <cstring>

#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_RegisteredNetwork.h"

namespace OxlenClassic
{
namespace
{
// Endpoints are made only in slices with this much room, though the address needs 24 bytes.
constexpr uint32_t kEndpointSliceMinimumSize = 28;
} // namespace

Platkit_RegisteredNetwork_Buffer Platkit_RegisteredNetwork_Buffer_Register(Platkit_Memory_PageAllocation pageAllocation,
                                                                           Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_RegisteredNetwork_Buffer{};
    if (pageAllocation.ptr == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return Platkit_RegisteredNetwork_Buffer{};
    }
    return Platkit_RegisteredNetwork_Buffer{pageAllocation.ptr, pageAllocation};
}

void Platkit_RegisteredNetwork_Buffer_Deregister(Platkit_RegisteredNetwork_Buffer) {}

Platkit_RegisteredNetwork_BufferSlice
Platkit_RegisteredNetwork_BufferSlice_Create(Platkit_RegisteredNetwork_Buffer buffer, uint32_t offset, uint32_t size)
{
    // A slice that reached past the buffer would let sends read and receives write foreign memory.
    uint64_t bufferSize;
    if (buffer.id == nullptr ||
        __builtin_mul_overflow(buffer.allocation.pageSize, buffer.allocation.pageCount, &bufferSize) ||
        static_cast<uint64_t>(offset) + size > bufferSize)
        return Platkit_RegisteredNetwork_BufferSlice_Empty();
    return Platkit_RegisteredNetwork_BufferSlice{buffer.id, static_cast<char*>(buffer.id) + offset, size, offset};
}

Platkit_RegisteredNetwork_BufferSlice Platkit_RegisteredNetwork_BufferSlice_Empty()
{
    return Platkit_RegisteredNetwork_BufferSlice{};
}

Platkit_RegisteredNetwork_Endpoint
Platkit_RegisteredNetwork_Endpoint_Create(const Platkit_NetworkAddress* srcAddress,
                                          Platkit_RegisteredNetwork_BufferSlice dstSlice,
                                          Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_RegisteredNetwork_Endpoint_Empty();
    if (dstSlice.id == nullptr || dstSlice.data == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return Platkit_RegisteredNetwork_Endpoint_Empty();
    }
    if (dstSlice.size < kEndpointSliceMinimumSize)
    {
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::InvalidBufferSize);
        return Platkit_RegisteredNetwork_Endpoint_Empty();
    }
    const Platkit_NetworkAddress address = srcAddress != nullptr ? *srcAddress : Platkit_NetworkAddress{};
    memcpy(dstSlice.data, &address, sizeof(address));
    dstSlice.size = sizeof(Platkit_NetworkAddress);
    return dstSlice;
}

Platkit_RegisteredNetwork_Endpoint Platkit_RegisteredNetwork_Endpoint_Empty()
{
    return Platkit_RegisteredNetwork_Endpoint{};
}

void Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(Platkit_RegisteredNetwork_Endpoint endpoint,
                                                          Platkit_NetworkAddress* dstAddress,
                                                          Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (endpoint.id == nullptr || endpoint.data == nullptr || endpoint.size == 0 || dstAddress == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    if (endpoint.size < sizeof(Platkit_NetworkAddress))
    {
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::InvalidBufferSize);
        return;
    }
    memcpy(dstAddress, endpoint.data, sizeof(Platkit_NetworkAddress));
}
} // namespace OxlenClassic
