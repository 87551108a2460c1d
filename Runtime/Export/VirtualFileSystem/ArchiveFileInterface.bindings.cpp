#include "Runtime/Export/VirtualFileSystem/ArchiveFileInterface.bindings.h"

#include <cstdint>

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Managed/ManagedArchiveSystem.h"

namespace
{
using namespace Marshalling;

// One node as scripts receive it.
struct ArchiveFileInfo__
{
    StringStructField fileName;
    uint64_t fileSize;
};

// A handle as scripts hold it.
struct ArchiveHandle__
{
    uint64_t handle;
};
} // namespace

namespace Marshalling
{
template <>
struct ManagedClassOf<ArchiveFileInfo__>
{
    static ScriptingClassPtr Get() { return GetCoreScriptingClasses().archiveFileInfo; }
};
template <>
struct ManagedClassOf<ArchiveHandle__>
{
    static ScriptingClassPtr Get() { return GetCoreScriptingClasses().archiveHandle; }
};
template <>
struct Converter<ArchiveFileInfo__, ArchiveFileInfo>
{
    static void Unmarshal(ArchiveFileInfo__& out, const ArchiveFileInfo& in)
    {
        StoreReference(out.fileName, scripting_string_new(in.fileName.c_str(), unsigned(in.fileName.size())));
        out.fileSize = in.fileSize;
    }
};
} // namespace Marshalling

namespace
{
ManagedArchiveSystem* SystemFor(const char* memberName, ScriptingExceptionPtr* exception)
{
    ManagedArchiveSystem* system = GetManagedArchiveSystem();
    if (system == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(memberName);
    return system;
}

// The system when the handle names one of its archives; otherwise the refusal is in the slot. A
// query with a handle that names none would otherwise read past the table of archives.
ManagedArchiveSystem* SystemForHandle(const char* memberName, const ArchiveHandle__& handle,
                                      ScriptingExceptionPtr* exception)
{
    ManagedArchiveSystem* system = SystemFor(memberName, exception);
    if (system != nullptr && !system->Archive_IsValid(handle.handle))
    {
        *exception = Scripting::CreateArgumentException("The archive handle %llu is not valid.",
                                                        (unsigned long long)handle.handle);
        return nullptr;
    }
    return system;
}

// A guarded call on a valid handle.
template <typename Result, typename Call>
Result ArchiveCall(const char* memberName, const ArchiveHandle__& handle, Call call)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    Result result{};
    if (ManagedArchiveSystem* system = SystemForHandle(memberName, handle, &exception))
        result = call(*system);
    RaiseIfSet(exception);
    return result;
}

void ArchiveFileInterface_CUSTOM_MountAsync_Injected(const uint64_t& namespaceId,
                                                     ScriptingBackendNativeStringPtrOpaque* archivePath,
                                                     ScriptingBackendNativeStringPtrOpaque* mountName,
                                                     ArchiveHandle__& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("MountAsync");
    {
        StringMarshaller path(archivePath);
        StringMarshaller name(mountName);
        if (ManagedArchiveSystem* system = SystemFor("MountAsync", &exception))
            ret.handle = system->MountAsync(namespaceId, path, name);
    }
    RaiseIfSet(exception);
}

ScriptingBackendNativeArrayPtrOpaque*
ArchiveFileInterface_CUSTOM_GetMountedArchives_Injected(const uint64_t& namespaceId)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetMountedArchives");
    ScriptingArrayPtr result;
    if (ManagedArchiveSystem* system = SystemFor("GetMountedArchives", &exception))
    {
        const dynamic_array<uint64_t> handles = system->GetMountedArchives(namespaceId);
        result = ArrayUnmarshaller<ArchiveHandle__, uint64_t, false>::UnmarshalArray(handles);
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

int ArchiveFileInterface_CUSTOM_Archive_GetStatus_Injected(const ArchiveHandle__& handle)
{
    return ArchiveCall<int>("Archive_GetStatus", handle,
                            [&](ManagedArchiveSystem& system) { return int(system.Archive_GetStatus(handle.handle)); });
}

void ArchiveFileInterface_CUSTOM_Archive_GetJobHandle_Injected(const ArchiveHandle__& handle, JobFence& ret)
{
    ret =
        ArchiveCall<JobFence>("Archive_GetJobHandle", handle,
                              [&](ManagedArchiveSystem& system) { return system.Archive_GetJobHandle(handle.handle); });
}

unsigned char ArchiveFileInterface_CUSTOM_Archive_IsValid_Injected(const ArchiveHandle__& handle)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Archive_IsValid");
    bool valid = false;
    if (ManagedArchiveSystem* system = SystemFor("Archive_IsValid", &exception))
        valid = system->Archive_IsValid(handle.handle);
    RaiseIfSet(exception);
    return valid ? 1 : 0;
}

void ArchiveFileInterface_CUSTOM_Archive_UnmountAsync_Injected(const ArchiveHandle__& handle, JobFence& ret)
{
    ret =
        ArchiveCall<JobFence>("Archive_UnmountAsync", handle,
                              [&](ManagedArchiveSystem& system) { return system.Archive_UnmountAsync(handle.handle); });
}

ScriptingBackendNativeStringPtrOpaque*
ArchiveFileInterface_CUSTOM_Archive_GetMountPath_Injected(const ArchiveHandle__& handle)
{
    return ArchiveCall<ScriptingStringPtr>("Archive_GetMountPath", handle,
                                           [&](ManagedArchiveSystem& system)
                                           {
                                               const core::string path = system.Archive_GetMountPath(handle.handle);
                                               return scripting_string_new(path.c_str(), unsigned(path.size()));
                                           })
        .GetBackendPointer();
}

int ArchiveFileInterface_CUSTOM_Archive_GetCompression_Injected(const ArchiveHandle__& handle)
{
    return ArchiveCall<int>("Archive_GetCompression", handle,
                            [&](ManagedArchiveSystem& system)
                            { return int(system.Archive_GetCompression(handle.handle)); });
}

unsigned char ArchiveFileInterface_CUSTOM_Archive_IsStreamed_Injected(const ArchiveHandle__& handle)
{
    return ArchiveCall<unsigned char>("Archive_IsStreamed", handle,
                                      [&](ManagedArchiveSystem& system)
                                      { return (unsigned char)(system.Archive_IsStreamed(handle.handle) ? 1 : 0); });
}

ScriptingBackendNativeArrayPtrOpaque*
ArchiveFileInterface_CUSTOM_Archive_GetFileInfo_Injected(const ArchiveHandle__& handle)
{
    return ArchiveCall<ScriptingArrayPtr>(
               "Archive_GetFileInfo", handle,
               [&](ManagedArchiveSystem& system)
               {
                   return ArrayUnmarshaller<ArchiveFileInfo__, ArchiveFileInfo, true>::UnmarshalArray(
                       system.Archive_GetFileInfo(handle.handle));
               })
        .GetBackendPointer();
}

// static bool VirtualFileSystem.GetLocalFileSystemName(string vfsFileName, out string localFileName,
//     out ulong localFileOffset, out ulong localFileSize); any thread.
unsigned char VirtualFileSystem_CUSTOM_GetLocalFileSystemName(ScriptingBackendNativeStringPtrOpaque* vfsFileName,
                                                              ScriptingBackendNativeStringPtrOpaque** localFileName,
                                                              unsigned long long* localFileOffset,
                                                              unsigned long long* localFileSize)
{
    StringMarshaller path(vfsFileName);
    StringOutMarshaller local(localFileName);
    uint64_t offset = 0;
    uint64_t size = 0;
    const bool found = GetLocalFileSystemName(path.GetString(), local, offset, size);
    if (localFileOffset != nullptr)
        *localFileOffset = offset;
    if (localFileSize != nullptr)
        *localFileSize = size;
    return found ? 1 : 0;
}

#define OXLEN_ARCHIVE_CALL(Member)                                                                                     \
    OXLEN_INTERNAL_CALL("Oxlen.IO.Archive.ArchiveFileInterface::" #Member, ArchiveFileInterface_CUSTOM_##Member)
const InternalCallEntry kArchiveFileInterfaceBindings[] = {
    OXLEN_ARCHIVE_CALL(MountAsync_Injected),
    OXLEN_ARCHIVE_CALL(GetMountedArchives_Injected),
    OXLEN_ARCHIVE_CALL(Archive_GetStatus_Injected),
    OXLEN_ARCHIVE_CALL(Archive_GetJobHandle_Injected),
    OXLEN_ARCHIVE_CALL(Archive_IsValid_Injected),
    OXLEN_ARCHIVE_CALL(Archive_UnmountAsync_Injected),
    OXLEN_ARCHIVE_CALL(Archive_GetMountPath_Injected),
    OXLEN_ARCHIVE_CALL(Archive_GetCompression_Injected),
    OXLEN_ARCHIVE_CALL(Archive_IsStreamed_Injected),
    OXLEN_ARCHIVE_CALL(Archive_GetFileInfo_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.IO.LowLevel.Unsafe.VirtualFileSystem::GetLocalFileSystemName",
                        VirtualFileSystem_CUSTOM_GetLocalFileSystemName),
};
#undef OXLEN_ARCHIVE_CALL
} // namespace

InternalCallTable GetArchiveFileInterfaceBindings()
{
    return MakeInternalCallTable(kArchiveFileInterfaceBindings);
}
