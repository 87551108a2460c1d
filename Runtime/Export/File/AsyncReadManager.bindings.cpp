#include "Runtime/Export/File/AsyncReadManager.bindings.h"

#include <cstdint>

#include "Runtime/File/AsyncReadManagerManaged.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;
typedef AsyncReadManagerManaged Managed;
typedef Managed::ReadHandle ReadHandle;
typedef Managed::ManagedFileHandle FileHandle;

// A handle that was released, closed or never given out names a record that may serve another
// request by now: refused before anything reads the record.
bool RefuseInvalid(const ReadHandle& handle, ScriptingExceptionPtr* exception)
{
    if (Managed::IsReadHandleValid(handle))
        return false;
    *exception = Scripting::CreateArgumentException("The ReadHandle is invalid: it was released or never requested.");
    return true;
}

bool RefuseInvalid(const FileHandle& handle, ScriptingExceptionPtr* exception)
{
    if (Managed::IsFileHandleValid(handle))
        return false;
    *exception = Scripting::CreateArgumentException("The FileHandle is invalid: it was closed or never opened.");
    return true;
}

// The commands and their count as scripts pass them: a negative count, or commands missing for a
// non-zero count, would have the reader walk memory that is not there.
bool RefuseCommands(const ReadCommand* commands, int64_t count, ScriptingExceptionPtr* exception)
{
    if (count < 0 || count > INT32_MAX)
        *exception = Scripting::CreateArgumentException("The read command count %lld is negative.", (long long)count);
    else if (commands == nullptr && count != 0)
        *exception = Scripting::CreateArgumentException("The read commands are null while their count is %lld.",
                                                        (long long)count);
    return exception->IsSet();
}

bool RefuseCommandArray(const ReadCommandArray* array, ScriptingExceptionPtr* exception)
{
    if (array == nullptr)
    {
        *exception = Scripting::CreateArgumentNullException("readCmdArray");
        return true;
    }
    return RefuseCommands(array->readCommands, array->commandCount, exception);
}

// ---- FileHandle ----

unsigned char FileHandle_CUSTOM_IsFileHandleValid(const FileHandle& handle)
{
    OXLEN_SCRIPTING_GUARD("IsFileHandleValid");
    return Managed::IsFileHandleValid(handle) ? 1 : 0;
}

int FileHandle_CUSTOM_GetFileStatus_Internal(const FileHandle& handle)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetFileStatus_Internal");
    int status = 0;
    if (!RefuseInvalid(handle, &exception))
        status = Managed::GetFileStatusFromManagedHandle(handle);
    RaiseIfSet(exception);
    return status;
}

void FileHandle_CUSTOM_GetJobHandle_Internal_Injected(const FileHandle& handle, JobFence& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetJobHandle_Internal");
    if (!RefuseInvalid(handle, &exception))
        ret = Managed::GetJobFenceFromManagedHandle(handle);
    RaiseIfSet(exception);
}

// ---- ReadHandle ----

void ReadHandle_CUSTOM_CancelInternal_Injected(const ReadHandle& handle)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CancelInternal");
    if (!RefuseInvalid(handle, &exception))
        Managed::CancelReadRequest(handle);
    RaiseIfSet(exception);
}

// A query of a valid handle.
template <typename Result, typename Query>
Result ReadHandleQuery(const ReadHandle& handle, Query query)
{
    ScriptingExceptionPtr exception;
    Result result{};
    if (!RefuseInvalid(handle, &exception))
        result = query();
    RaiseIfSet(exception);
    return result;
}

int ReadHandle_CUSTOM_GetReadStatus_Injected(const ReadHandle& handle)
{
    return ReadHandleQuery<int>(handle, [&] { return Managed::GetReadStatus(handle); });
}

long long ReadHandle_CUSTOM_GetReadCount_Injected(const ReadHandle& handle)
{
    return ReadHandleQuery<long long>(handle, [&] { return (long long)Managed::GetReadCount(handle); });
}

long long ReadHandle_CUSTOM_GetBytesRead_Injected(const ReadHandle& handle)
{
    return ReadHandleQuery<long long>(handle, [&] { return (long long)Managed::GetBytesRead(handle); });
}

long long ReadHandle_CUSTOM_GetBytesReadForCommand_Injected(const ReadHandle& handle, unsigned int index)
{
    return ReadHandleQuery<long long>(handle,
                                      [&] { return (long long)Managed::GetBytesReadForCommand(handle, index); });
}

const void* ReadHandle_CUSTOM_GetBytesReadArray_Injected(const ReadHandle& handle)
{
    return ReadHandleQuery<const void*>(handle, [&] { return Managed::GetBytesReadArray(handle); });
}

void ReadHandle_CUSTOM_ReleaseReadHandle_Injected(const ReadHandle& handle)
{
    ScriptingExceptionPtr exception;
    if (!RefuseInvalid(handle, &exception) && !Managed::ReleaseReadHandle(handle))
        exception = Scripting::CreateInvalidOperationException(
            "The read has not completed: wait for its JobHandle before releasing the ReadHandle.");
    RaiseIfSet(exception);
}

unsigned char ReadHandle_CUSTOM_IsReadHandleValid_Injected(const ReadHandle& handle)
{
    return Managed::IsReadHandleValid(handle) ? 1 : 0;
}

void ReadHandle_CUSTOM_GetJobHandle_Injected(const ReadHandle& handle, JobFence& ret)
{
    ret = ReadHandleQuery<JobFence>(handle, [&] { return Managed::GetJobHandle(handle); });
}

// ---- AsyncReadManager ----

void AsyncReadManager_CUSTOM_ReadInternal_Injected(ScriptingBackendNativeStringPtrOpaque* filename, void* cmds,
                                                   unsigned int cmdCount,
                                                   ScriptingBackendNativeStringPtrOpaque* assetName,
                                                   unsigned long long typeID, int subsystem, ReadHandle& ret)
{
    ScriptingExceptionPtr exception;
    {
        StringMarshaller path(filename);
        StringMarshaller name(assetName);
        const ReadCommand* commands = static_cast<const ReadCommand*>(cmds);
        if (!RefuseCommands(commands, cmdCount, &exception))
            ret = Managed::Read(path, commands, cmdCount, name, int32_t(uint32_t(typeID)),
                                static_cast<AssetSubsystem>(subsystem));
    }
    RaiseIfSet(exception);
}

void AsyncReadManager_CUSTOM_GetFileInfoInternal_Injected(ScriptingBackendNativeStringPtrOpaque* filename,
                                                          FileInfoResult* result, ReadHandle& ret)
{
    StringMarshaller path(filename);
    ret = Managed::GetFileInfo(path, result);
}

void AsyncReadManager_CUSTOM_ReadWithHandlesInternal_NativePtr_Injected(const FileHandle& fileHandle,
                                                                        void* readCmdArray, const JobFence& dependency,
                                                                        ReadHandle& ret)
{
    ScriptingExceptionPtr exception;
    ReadCommandArray* array = static_cast<ReadCommandArray*>(readCmdArray);
    if (!RefuseInvalid(fileHandle, &exception) && !RefuseCommandArray(array, &exception))
        ret = Managed::ReadWithHandles_NativePtr(fileHandle, array, dependency);
    RaiseIfSet(exception);
}

void AsyncReadManager_CUSTOM_ReadWithHandlesInternal_NativeCopy_Injected(const FileHandle& fileHandle,
                                                                         void* readCmdArray, ReadHandle& ret)
{
    ScriptingExceptionPtr exception;
    const ReadCommandArray* array = static_cast<const ReadCommandArray*>(readCmdArray);
    if (!RefuseInvalid(fileHandle, &exception) && !RefuseCommandArray(array, &exception))
        ret = Managed::ReadWithHandles_NativeCopy(fileHandle, array);
    RaiseIfSet(exception);
}

void AsyncReadManager_CUSTOM_OpenFileAsync_Internal_Injected(ScriptingBackendNativeStringPtrOpaque* fileName,
                                                             FileHandle& ret)
{
    StringMarshaller path(fileName);
    ret = Managed::ScheduleOpenRequest(path);
}

void AsyncReadManager_CUSTOM_CloseFileAsync_Injected(const FileHandle& fileHandle, const JobFence& dependency,
                                                     JobFence& ret)
{
    ScriptingExceptionPtr exception;
    if (!RefuseInvalid(fileHandle, &exception))
        ret = Managed::ScheduleCloseRequest(fileHandle, dependency);
    RaiseIfSet(exception);
}

void AsyncReadManager_CUSTOM_CloseCachedFileAsync_Injected(ScriptingBackendNativeStringPtrOpaque* fileName,
                                                           const JobFence& dependency, JobFence& ret)
{
    StringMarshaller path(fileName);
    ret = Managed::ScheduleCloseCachedFileRequest(path, dependency);
}

#define OXLEN_READ_CALL(Class, Member)                                                                                 \
    OXLEN_INTERNAL_CALL("Oxlen.IO.LowLevel.Unsafe." #Class "::" #Member, Class##_CUSTOM_##Member)
const InternalCallEntry kAsyncReadManagerBindings[] = {
    OXLEN_READ_CALL(FileHandle, IsFileHandleValid),
    OXLEN_READ_CALL(FileHandle, GetFileStatus_Internal),
    OXLEN_READ_CALL(FileHandle, GetJobHandle_Internal_Injected),
    OXLEN_READ_CALL(ReadHandle, CancelInternal_Injected),
    OXLEN_READ_CALL(ReadHandle, GetReadStatus_Injected),
    OXLEN_READ_CALL(ReadHandle, GetReadCount_Injected),
    OXLEN_READ_CALL(ReadHandle, GetBytesRead_Injected),
    OXLEN_READ_CALL(ReadHandle, GetBytesReadForCommand_Injected),
    OXLEN_READ_CALL(ReadHandle, GetBytesReadArray_Injected),
    OXLEN_READ_CALL(ReadHandle, ReleaseReadHandle_Injected),
    OXLEN_READ_CALL(ReadHandle, IsReadHandleValid_Injected),
    OXLEN_READ_CALL(ReadHandle, GetJobHandle_Injected),
    OXLEN_READ_CALL(AsyncReadManager, ReadInternal_Injected),
    OXLEN_READ_CALL(AsyncReadManager, GetFileInfoInternal_Injected),
    OXLEN_READ_CALL(AsyncReadManager, ReadWithHandlesInternal_NativePtr_Injected),
    OXLEN_READ_CALL(AsyncReadManager, ReadWithHandlesInternal_NativeCopy_Injected),
    OXLEN_READ_CALL(AsyncReadManager, OpenFileAsync_Internal_Injected),
    OXLEN_READ_CALL(AsyncReadManager, CloseFileAsync_Injected),
    OXLEN_READ_CALL(AsyncReadManager, CloseCachedFileAsync_Injected),
};
#undef OXLEN_READ_CALL
} // namespace

InternalCallTable GetAsyncReadManagerBindings()
{
    return MakeInternalCallTable(kAsyncReadManagerBindings);
}
