#include "Runtime/Export/Platkit/Platkit.bindings.h"

#include <cstdint>
#include <initializer_list>

#include "External/platkit/Platkit_DynamicLibrary.h"
#include "External/platkit/Platkit_ErrorState.h"
#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_FileIO.h"
#include "External/platkit/Platkit_FileIOEventQueue.h"
#include "External/platkit/Platkit_Memory.h"
#include "External/platkit/Platkit_NetworkAddress.h"
#include "External/platkit/Platkit_RegisteredNetwork.h"
#include "External/platkit/Platkit_Socket.h"
#include "External/platkit/Platkit_TLS.h"
#include "External/platkit/Platkit_Thread.h"
#include "External/platkit/Platkit_Timer.h"

namespace
{
using namespace OxlenClassic;

// False when the call must not reach the library: no error state to report into, or (raising
// InvalidArgument) a record the call copies or writes is missing.
bool RecordsPresent(Platkit_ErrorState* errorState, std::initializer_list<const void*> records)
{
    if (errorState == nullptr)
        return false;
    for (const void* record : records)
        if (record == nullptr)
        {
            Platkit_ErrorState_RaiseInvalidArgument(errorState);
            return false;
        }
    return true;
}

void Binding_CUSTOM_Platkit_DynamicLibrary_OpenUtf8_Injected(const char* pathnameUtf8, Platkit_ErrorState* errorState,
                                                             Platkit_DynamicLibrary_Handle* result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_DynamicLibrary_OpenUtf8(pathnameUtf8, errorState);
}

void Binding_CUSTOM_Platkit_DynamicLibrary_OpenUtf16_Injected(const char16_t* pathnameUtf16,
                                                              Platkit_ErrorState* errorState,
                                                              Platkit_DynamicLibrary_Handle* result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_DynamicLibrary_OpenUtf16(pathnameUtf16, errorState);
}

void Binding_CUSTOM_Platkit_DynamicLibrary_OpenProgramHandle_Injected(Platkit_ErrorState* errorState,
                                                                      Platkit_DynamicLibrary_Handle* result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_DynamicLibrary_OpenProgramHandle(errorState);
}

void Binding_CUSTOM_Platkit_DynamicLibrary_FromNativeHandle_Injected(uint64_t handle,
                                                                     Platkit_DynamicLibrary_NativeHandleType type,
                                                                     Platkit_ErrorState* errorState,
                                                                     Platkit_DynamicLibrary_Handle* result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_DynamicLibrary_FromNativeHandle(handle, type, errorState);
}

void* Binding_CUSTOM_Platkit_DynamicLibrary_GetFunction_Injected(const Platkit_DynamicLibrary_Handle* handle,
                                                                 const char* functionName,
                                                                 Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {handle}))
        return {};
    return Platkit_DynamicLibrary_GetFunction(*handle, functionName, errorState);
}

void Binding_CUSTOM_Platkit_DynamicLibrary_Close_Injected(const Platkit_DynamicLibrary_Handle* handle)
{
    if (handle == nullptr)
        return;
    Platkit_DynamicLibrary_Close(*handle);
}

uint32_t Binding_CUSTOM_Platkit_ErrorState_Explain(const Platkit_ErrorState* state, char* buffer, uint32_t length,
                                                   Platkit_ErrorState_ExplainVerbosity verbosity)
{
    return Platkit_ErrorState_Explain(state, buffer, length, verbosity);
}

void Binding_CUSTOM_Platkit_FileIO_EventQueue_Create_Injected(Platkit_FileIO_EventQueue** result)
{
    if (result == nullptr)
        return;
    *result = Platkit_FileIO_EventQueue_Create();
}

void Binding_CUSTOM_Platkit_FileIO_EventQueue_Free_Injected(Platkit_FileIO_EventQueue* const* eq)
{
    if (eq == nullptr)
        return;
    Platkit_FileIO_EventQueue_Free(*eq);
}

uint64_t Binding_CUSTOM_Platkit_FileIO_EventQueue_Dequeue_Injected(Platkit_FileIO_EventQueue* const* eq,
                                                                   Platkit_FileIO_EventQueue_Result* results,
                                                                   uint64_t count, uint32_t timeoutInMilliseconds)
{
    if (eq == nullptr)
        return {};
    return Platkit_FileIO_EventQueue_Dequeue(*eq, results, count, timeoutInMilliseconds);
}

void Binding_CUSTOM_Platkit_FileIO_EventQueue_Shutdown_Injected(Platkit_FileIO_EventQueue* const* eq,
                                                                uint32_t threadCount)
{
    if (eq == nullptr)
        return;
    Platkit_FileIO_EventQueue_Shutdown(*eq, threadCount);
}

void Binding_CUSTOM_Platkit_FileIO_AsyncOpen_Injected(Platkit_FileIO_EventQueue* const* eq, const char* pathname,
                                                      uint64_t userdata, Platkit_FileIO_Priority priority,
                                                      Platkit_FileIO_AsyncFile** result)
{
    if (eq == nullptr || result == nullptr)
        return;
    *result = Platkit_FileIO_AsyncOpen(*eq, pathname, userdata, priority);
}

void Binding_CUSTOM_Platkit_FileIO_AsyncRead_Injected(Platkit_FileIO_AsyncFile* const* file,
                                                      Platkit_FileIO_ReadRequest* requests, uint64_t count,
                                                      uint64_t userdata, Platkit_FileIO_Priority priority)
{
    if (file == nullptr)
        return;
    Platkit_FileIO_AsyncRead(*file, requests, count, userdata, priority);
}

void Binding_CUSTOM_Platkit_FileIO_AsyncClose_Injected(Platkit_FileIO_AsyncFile* const* file)
{
    if (file == nullptr)
        return;
    Platkit_FileIO_AsyncClose(*file);
}

void Binding_CUSTOM_Platkit_FileIO_SyncOpen_Injected(const char* pathname, uint32_t openFlags,
                                                     Platkit_ErrorState* errorState, Platkit_FileIO_SyncFile* result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_FileIO_SyncOpen(pathname, openFlags, errorState);
}

void Binding_CUSTOM_Platkit_FileIO_SyncFileFromNativeHandle_Injected(int64_t handle,
                                                                     Platkit_FileIO_NativeHandleType type,
                                                                     Platkit_FileIO_SyncFile* result)
{
    if (result == nullptr)
        return;
    *result = Platkit_FileIO_SyncFileFromNativeHandle(handle, type);
}

uint64_t Binding_CUSTOM_Platkit_FileIO_SyncRead_Injected(const Platkit_FileIO_SyncFile* file, uint64_t offset,
                                                         void* buffer, uint64_t size, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {file}))
        return {};
    return Platkit_FileIO_SyncRead(*file, offset, buffer, size, errorState);
}

uint64_t Binding_CUSTOM_Platkit_FileIO_SyncWrite_Injected(const Platkit_FileIO_SyncFile* file, uint64_t offset,
                                                          const void* buffer, uint64_t size,
                                                          Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {file}))
        return {};
    return Platkit_FileIO_SyncWrite(*file, offset, buffer, size, errorState);
}

void Binding_CUSTOM_Platkit_FileIO_SyncFlush_Injected(const Platkit_FileIO_SyncFile* file,
                                                      Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {file}))
        return;
    Platkit_FileIO_SyncFlush(*file, errorState);
}

void Binding_CUSTOM_Platkit_FileIO_SyncSetFileSize_Injected(const Platkit_FileIO_SyncFile* file, uint64_t size,
                                                            Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {file}))
        return;
    Platkit_FileIO_SyncSetFileSize(*file, size, errorState);
}

uint64_t Binding_CUSTOM_Platkit_FileIO_SyncGetFileSize_Injected(const Platkit_FileIO_SyncFile* file,
                                                                Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {file}))
        return {};
    return Platkit_FileIO_SyncGetFileSize(*file, errorState);
}

void Binding_CUSTOM_Platkit_FileIO_SyncClose_Injected(const Platkit_FileIO_SyncFile* file,
                                                      Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {file}))
        return;
    Platkit_FileIO_SyncClose(*file, errorState);
}

void Binding_CUSTOM_Platkit_Memory_GetPageSizeInfo(Platkit_Memory_PageSizeInfo* info)
{
    Platkit_Memory_GetPageSizeInfo(info);
}

void* Binding_CUSTOM_Platkit_Memory_Allocate(size_t size)
{
    return Platkit_Memory_Allocate(size);
}

void* Binding_CUSTOM_Platkit_Memory_Reallocate(void* pointer, size_t size)
{
    return Platkit_Memory_Reallocate(pointer, size);
}

void Binding_CUSTOM_Platkit_Memory_Free(void* pointer)
{
    Platkit_Memory_Free(pointer);
}

void* Binding_CUSTOM_Platkit_Memory_AlignedAllocate(size_t size, size_t alignment)
{
    return Platkit_Memory_AlignedAllocate(size, alignment);
}

void* Binding_CUSTOM_Platkit_Memory_AlignedReallocate(void* pointer, size_t size, size_t alignment)
{
    return Platkit_Memory_AlignedReallocate(pointer, size, alignment);
}

void Binding_CUSTOM_Platkit_Memory_AlignedFree(void* pointer)
{
    Platkit_Memory_AlignedFree(pointer);
}

void Binding_CUSTOM_Platkit_Memory_AllocatePages_Injected(uint64_t pageSize, uint64_t pageCount,
                                                          uint64_t alignmentInPages, Platkit_Memory_PageState pageState,
                                                          Platkit_ErrorState* errorState,
                                                          Platkit_Memory_PageAllocation* result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_Memory_AllocatePages(pageSize, pageCount, alignmentInPages, pageState, errorState);
}

void Binding_CUSTOM_Platkit_Memory_ReleasePages_Injected(const Platkit_Memory_PageAllocation* pageAllocation,
                                                         Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {pageAllocation}))
        return;
    Platkit_Memory_ReleasePages(*pageAllocation, errorState);
}

void Binding_CUSTOM_Platkit_Memory_SetPageState(void* pointer, uint64_t pageSize, uint64_t pageCount,
                                                Platkit_Memory_PageState pageState, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {}))
        return;
    Platkit_Memory_SetPageState(pointer, pageSize, pageCount, pageState, errorState);
}

void Binding_CUSTOM_Platkit_NetworkAddress_Encode(Platkit_NetworkAddress* dstAddress,
                                                  Platkit_NetworkAddress_Family family, const char* ip, uint16_t port,
                                                  Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {}))
        return;
    Platkit_NetworkAddress_Encode(dstAddress, family, ip, port, errorState);
}

void Binding_CUSTOM_Platkit_NetworkAddress_Decode(const Platkit_NetworkAddress* srcAddress,
                                                  Platkit_NetworkAddress_Family* family, char* ipAddressBuffer,
                                                  uint32_t ipAddressBufferLen, uint16_t* port,
                                                  Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {}))
        return;
    Platkit_NetworkAddress_Decode(srcAddress, family, ipAddressBuffer, ipAddressBufferLen, port, errorState);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Buffer_Register_Injected(
    const Platkit_Memory_PageAllocation* pageAllocation, Platkit_ErrorState* errorState,
    Platkit_RegisteredNetwork_Buffer* result)
{
    if (!RecordsPresent(errorState, {pageAllocation, result}))
        return;
    *result = Platkit_RegisteredNetwork_Buffer_Register(*pageAllocation, errorState);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Buffer_Deregister_Injected(const Platkit_RegisteredNetwork_Buffer* buffer)
{
    if (buffer == nullptr)
        return;
    Platkit_RegisteredNetwork_Buffer_Deregister(*buffer);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_BufferSlice_Create_Injected(
    const Platkit_RegisteredNetwork_Buffer* buffer, uint32_t offset, uint32_t size,
    Platkit_RegisteredNetwork_BufferSlice* result)
{
    if (buffer == nullptr || result == nullptr)
        return;
    *result = Platkit_RegisteredNetwork_BufferSlice_Create(*buffer, offset, size);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_BufferSlice_Empty_Injected(Platkit_RegisteredNetwork_BufferSlice* result)
{
    if (result == nullptr)
        return;
    *result = Platkit_RegisteredNetwork_BufferSlice_Empty();
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Endpoint_Create_Injected(
    const Platkit_NetworkAddress* srcAddress, const Platkit_RegisteredNetwork_BufferSlice* dstSlice,
    Platkit_ErrorState* errorState, Platkit_RegisteredNetwork_Endpoint* result)
{
    if (!RecordsPresent(errorState, {dstSlice, result}))
        return;
    *result = Platkit_RegisteredNetwork_Endpoint_Create(srcAddress, *dstSlice, errorState);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Endpoint_Empty_Injected(Platkit_RegisteredNetwork_Endpoint* result)
{
    if (result == nullptr)
        return;
    *result = Platkit_RegisteredNetwork_Endpoint_Empty();
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress_Injected(
    const Platkit_RegisteredNetwork_Endpoint* endpoint, Platkit_NetworkAddress* dstAddress,
    Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {endpoint}))
        return;
    Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress(*endpoint, dstAddress, errorState);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_Create_Injected(
    const Platkit_NetworkAddress* bindAddress, Platkit_NetworkAddress_AddressReuse endpointReuse,
    uint32_t sendQueueSize, uint32_t recvQueueSize, Platkit_ErrorState* errorState,
    Platkit_RegisteredNetwork_Socket_UDP** result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_RegisteredNetwork_Socket_UDP_Create(bindAddress, endpointReuse, sendQueueSize, recvQueueSize,
                                                          errorState);
}

uint32_t Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, const Platkit_RegisteredNetwork_Request* requests,
    uint32_t requestsCount, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv(*socket, requests, requestsCount, errorState);
}

uint32_t Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, const Platkit_RegisteredNetwork_Request* requests,
    uint32_t requestsCount, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend(*socket, requests, requestsCount, errorState);
}

uint32_t Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv(*socket, errorState);
}

uint32_t Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_ProcessSend_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_ProcessSend(*socket, errorState);
}

bool Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedRecv_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, uint32_t timeoutInMilliseconds, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedRecv(*socket, timeoutInMilliseconds, errorState);
}

bool Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, uint32_t timeoutInMilliseconds, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend(*socket, timeoutInMilliseconds, errorState);
}

uint32_t Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, Platkit_RegisteredNetwork_CompletionResult* results,
    uint32_t resultsCount, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv(*socket, results, resultsCount, errorState);
}

uint32_t Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_DequeueSend_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, Platkit_RegisteredNetwork_CompletionResult* results,
    uint32_t resultsCount, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_RegisteredNetwork_Socket_UDP_DequeueSend(*socket, results, resultsCount, errorState);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_GetNetworkAddress_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket, Platkit_NetworkAddress* dstAddress,
    Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return;
    Platkit_RegisteredNetwork_Socket_UDP_GetNetworkAddress(*socket, dstAddress, errorState);
}

void Binding_CUSTOM_Platkit_RegisteredNetwork_Socket_UDP_Close_Injected(
    Platkit_RegisteredNetwork_Socket_UDP* const* socket)
{
    if (socket == nullptr)
        return;
    Platkit_RegisteredNetwork_Socket_UDP_Close(*socket);
}

void Binding_CUSTOM_Platkit_Socket_Create_Injected(Platkit_NetworkAddress_Family family,
                                                   Platkit_Socket_Protocol protocol, Platkit_ErrorState* errorState,
                                                   Platkit_Socket_Handle* result)
{
    if (!RecordsPresent(errorState, {result}))
        return;
    *result = Platkit_Socket_Create(family, protocol, errorState);
}

void Binding_CUSTOM_Platkit_Socket_Bind_Injected(const Platkit_Socket_Handle* socket,
                                                 const Platkit_NetworkAddress* address,
                                                 Platkit_NetworkAddress_AddressReuse addressReuse,
                                                 Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return;
    Platkit_Socket_Bind(*socket, address, addressReuse, errorState);
}

void Binding_CUSTOM_Platkit_Socket_TCP_Connect_Injected(const Platkit_Socket_Handle* socket,
                                                        const Platkit_NetworkAddress* address,
                                                        Platkit_NetworkAddress_AddressReuse addressReuse,
                                                        Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return;
    Platkit_Socket_TCP_Connect(*socket, address, addressReuse, errorState);
}

void Binding_CUSTOM_Platkit_Socket_Poll(Platkit_Socket_PollFd* sockets, uint32_t socketsCount,
                                        uint32_t timeoutInMilliseconds, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {}))
        return;
    Platkit_Socket_Poll(sockets, socketsCount, timeoutInMilliseconds, errorState);
}

void Binding_CUSTOM_Platkit_Socket_GetAddress_Injected(const Platkit_Socket_Handle* socket,
                                                       Platkit_NetworkAddress* address, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return;
    Platkit_Socket_GetAddress(*socket, address, errorState);
}

void Binding_CUSTOM_Platkit_Socket_TCP_Listen_Injected(const Platkit_Socket_Handle* socket,
                                                       Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return;
    Platkit_Socket_TCP_Listen(*socket, errorState);
}

void Binding_CUSTOM_Platkit_Socket_TCP_Accept_Injected(const Platkit_Socket_Handle* socket,
                                                       Platkit_ErrorState* errorState, Platkit_Socket_Handle* result)
{
    if (!RecordsPresent(errorState, {socket, result}))
        return;
    *result = Platkit_Socket_TCP_Accept(*socket, errorState);
}

uint32_t Binding_CUSTOM_Platkit_Socket_UDP_Send_Injected(const Platkit_Socket_Handle* socket,
                                                         Platkit_Socket_Message* messages, uint32_t messagesCount,
                                                         Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_Socket_UDP_Send(*socket, messages, messagesCount, errorState);
}

uint32_t Binding_CUSTOM_Platkit_Socket_TCP_Send_Injected(const Platkit_Socket_Handle* socket, const void* data,
                                                         uint32_t dataLen, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_Socket_TCP_Send(*socket, data, dataLen, errorState);
}

uint32_t Binding_CUSTOM_Platkit_Socket_UDP_Recv_Injected(const Platkit_Socket_Handle* socket,
                                                         Platkit_Socket_Message* messages, uint32_t messagesCount,
                                                         Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_Socket_UDP_Recv(*socket, messages, messagesCount, errorState);
}

uint32_t Binding_CUSTOM_Platkit_Socket_TCP_Recv_Injected(const Platkit_Socket_Handle* socket, void* data,
                                                         uint32_t dataLen, Platkit_ErrorState* errorState)
{
    if (!RecordsPresent(errorState, {socket}))
        return {};
    return Platkit_Socket_TCP_Recv(*socket, data, dataLen, errorState);
}

void Binding_CUSTOM_Platkit_Socket_Close_Injected(const Platkit_Socket_Handle* socket)
{
    if (socket == nullptr)
        return;
    Platkit_Socket_Close(*socket);
}

void Binding_CUSTOM_Platkit_Thread_YieldExecution()
{
    Platkit_Thread_YieldExecution();
}

Platkit_Thread_Id Binding_CUSTOM_Platkit_Thread_GetCurrentThreadId()
{
    return Platkit_Thread_GetCurrentThreadId();
}

Platkit_TLS_Handle Binding_CUSTOM_Platkit_TLS_Alloc()
{
    return Platkit_TLS_Alloc();
}

void Binding_CUSTOM_Platkit_TLS_Free(Platkit_TLS_Handle handle)
{
    Platkit_TLS_Free(handle);
}

void Binding_CUSTOM_Platkit_TLS_Set(Platkit_TLS_Handle handle, uintptr_t value)
{
    Platkit_TLS_Set(handle, value);
}

uintptr_t Binding_CUSTOM_Platkit_TLS_Get(Platkit_TLS_Handle handle)
{
    return Platkit_TLS_Get(handle);
}

void Binding_CUSTOM_Platkit_Timer_GetTicksToNanosecondsConversionRatio_Injected(
    Platkit_Timer_TickToNanosecondConversionRatio* result)
{
    if (result == nullptr)
        return;
    *result = Platkit_Timer_GetTicksToNanosecondsConversionRatio();
}

uint64_t Binding_CUSTOM_Platkit_Timer_GetHighPrecisionTimerTicks()
{
    return Platkit_Timer_GetHighPrecisionTimerTicks();
}

void Binding_CUSTOM_Platkit_Timer_WaitForAtLeast(uint32_t timeInMilliseconds)
{
    Platkit_Timer_WaitForAtLeast(timeInMilliseconds);
}

double Binding_CUSTOM_Platkit_Timer_GetTimeSinceStartupInSeconds()
{
    return Platkit_Timer_GetTimeSinceStartupInSeconds();
}

#define OXLEN_PLATKIT_CALL(function)                                                                                   \
    OXLEN_INTERNAL_CALL("Oxlen.Platkit.LowLevel.Binding::" #function, Binding_CUSTOM_##function)

// In the order the script class declares them.
const InternalCallEntry kPlatkitBindings[] = {
    OXLEN_PLATKIT_CALL(Platkit_DynamicLibrary_OpenUtf8_Injected),
    OXLEN_PLATKIT_CALL(Platkit_DynamicLibrary_OpenUtf16_Injected),
    OXLEN_PLATKIT_CALL(Platkit_DynamicLibrary_OpenProgramHandle_Injected),
    OXLEN_PLATKIT_CALL(Platkit_DynamicLibrary_FromNativeHandle_Injected),
    OXLEN_PLATKIT_CALL(Platkit_DynamicLibrary_GetFunction_Injected),
    OXLEN_PLATKIT_CALL(Platkit_DynamicLibrary_Close_Injected),
    OXLEN_PLATKIT_CALL(Platkit_ErrorState_Explain),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_EventQueue_Create_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_EventQueue_Free_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_EventQueue_Dequeue_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_EventQueue_Shutdown_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_AsyncOpen_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_AsyncRead_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_AsyncClose_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncOpen_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncFileFromNativeHandle_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncRead_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncWrite_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncFlush_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncSetFileSize_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncGetFileSize_Injected),
    OXLEN_PLATKIT_CALL(Platkit_FileIO_SyncClose_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Memory_GetPageSizeInfo),
    OXLEN_PLATKIT_CALL(Platkit_Memory_Allocate),
    OXLEN_PLATKIT_CALL(Platkit_Memory_Reallocate),
    OXLEN_PLATKIT_CALL(Platkit_Memory_Free),
    OXLEN_PLATKIT_CALL(Platkit_Memory_AlignedAllocate),
    OXLEN_PLATKIT_CALL(Platkit_Memory_AlignedReallocate),
    OXLEN_PLATKIT_CALL(Platkit_Memory_AlignedFree),
    OXLEN_PLATKIT_CALL(Platkit_Memory_AllocatePages_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Memory_ReleasePages_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Memory_SetPageState),
    OXLEN_PLATKIT_CALL(Platkit_NetworkAddress_Encode),
    OXLEN_PLATKIT_CALL(Platkit_NetworkAddress_Decode),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Buffer_Register_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Buffer_Deregister_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_BufferSlice_Create_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_BufferSlice_Empty_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Endpoint_Create_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Endpoint_Empty_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Endpoint_GetNetworkAddress_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_Create_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_ScheduleRecv_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_ScheduleSend_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_ProcessRecv_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_ProcessSend_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedRecv_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_WaitForCompletedSend_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_DequeueRecv_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_DequeueSend_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_GetNetworkAddress_Injected),
    OXLEN_PLATKIT_CALL(Platkit_RegisteredNetwork_Socket_UDP_Close_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_Create_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_Bind_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_TCP_Connect_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_Poll),
    OXLEN_PLATKIT_CALL(Platkit_Socket_GetAddress_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_TCP_Listen_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_TCP_Accept_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_UDP_Send_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_TCP_Send_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_UDP_Recv_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_TCP_Recv_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Socket_Close_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Thread_YieldExecution),
    OXLEN_PLATKIT_CALL(Platkit_Thread_GetCurrentThreadId),
    OXLEN_PLATKIT_CALL(Platkit_TLS_Alloc),
    OXLEN_PLATKIT_CALL(Platkit_TLS_Free),
    OXLEN_PLATKIT_CALL(Platkit_TLS_Set),
    OXLEN_PLATKIT_CALL(Platkit_TLS_Get),
    OXLEN_PLATKIT_CALL(Platkit_Timer_GetTicksToNanosecondsConversionRatio_Injected),
    OXLEN_PLATKIT_CALL(Platkit_Timer_GetHighPrecisionTimerTicks),
    OXLEN_PLATKIT_CALL(Platkit_Timer_WaitForAtLeast),
    OXLEN_PLATKIT_CALL(Platkit_Timer_GetTimeSinceStartupInSeconds),
};
#undef OXLEN_PLATKIT_CALL
} // namespace

InternalCallTable GetPlatkitBindings()
{
    return MakeInternalCallTable(kPlatkitBindings);
}
