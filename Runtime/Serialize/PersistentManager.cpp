#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/PersistentManagerMarkers.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/ResourceImageGroup.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace persistentmanager
{
profiling::Marker g_LockPersistentManagerMarker(profiling::kProfilerCategoryLoading, "Loading.LockPersistentManager",
                                                0);
profiling::Marker g_LoadFromActivationQueueStalledMarker(
    profiling::kProfilerCategoryLoading,
    "Loading.LoadFromActivationQueue stalled [wait for loading operation to finish]", 0);
} // namespace persistentmanager

using namespace persistentmanager;

namespace
{
typedef profiling::Marker::MetadataDesc Desc;

constinit Desc s_HeaderNameDesc{nullptr, kOxlenProfilerMarkerDataTypeString, kOxlenProfilerMarkerDataUnitUndefined,
                                "Name"};
constinit Desc s_HeaderFileIndexDesc{&s_HeaderNameDesc, kOxlenProfilerMarkerDataTypeInt32,
                                     kOxlenProfilerMarkerDataUnitUndefined, "SerializedFileIndex"};
profiling::Marker s_LoadFileHeadersMarker(profiling::kProfilerCategoryLoading, "Loading.LoadFileHeaders", 0,
                                          &s_HeaderFileIndexDesc);
profiling::Marker s_IDRemappingMarker(profiling::kProfilerCategoryLoading, "Loading.IDRemapping", 0);
profiling::Marker s_IsObjectAvailableMarker(profiling::kProfilerCategoryLoading, "Loading.IsObjectAvailable", 0);
profiling::Marker s_MakeObjectUnpersistentMarker(profiling::kProfilerCategoryLoading, "Loading.MakeObjectUnpersistent",
                                                 0);

constexpr size_t kStreamCacheSize = 7168;

// The built-in resource files hide their objects and are read whatever engine version wrote them.
constexpr const char* kBuiltinResourcePaths[] = {"library/oxlen default resources", "library/oxlen editor resources"};

constexpr struct
{
    const char* extension;
    int slot;
} kResourceImageExtensions[] = {
    {"resG", ResourceImageGroup::kGPUResourceImage},
    {"res", ResourceImageGroup::kResourceImage},
};

bool PathLessIgnoringCase(const core::string& a, const core::string& b)
{
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

// The sample of opening a file's headers, with its file index and path.
class LoadFileHeadersSample
{
public:
    LoadFileHeadersSample(int fileIndex, const core::string& path)
    {
        const int32_t index = fileIndex;
        const ProfilerMarkerData values[] = {
            {kOxlenProfilerMarkerDataTypeInt32, {}, sizeof(index), &index},
            {kOxlenProfilerMarkerDataTypeString, {}, 0, path.c_str()},
        };
        profiler_emit(&s_LoadFileHeadersMarker, kOxlenProfilerMarkerEventTypeBegin, 2, values);
    }
    ~LoadFileHeadersSample() { profiler_end(&s_LoadFileHeadersMarker); }
    LoadFileHeadersSample(const LoadFileHeadersSample&) = delete;
    LoadFileHeadersSample& operator=(const LoadFileHeadersSample&) = delete;
};

void LockWithSample(Mutex& mutex, profiling::Marker& marker)
{
    if (mutex.TryLock())
        return;
    ProfilerMarkerScope sample(marker);
    mutex.Lock();
}
} // namespace

PersistentManager::PersistentManager(const MemLabelId& label)
    : m_MemLabel(label), m_Streams(label), m_GlobalToLocalNameSpace(kMemSerialization),
      m_LocalToGlobalNameSpace(kMemSerialization), m_Remapper(nullptr),
      m_PathRemap(&PathLessIgnoringCase,
                  stl_allocator<std::pair<const core::string, core::string>, kMemSerializationId>(label)),
      m_ActiveNameSpaceForLoading(-1), m_ActiveNameSpaceForWriting(-1),
      m_MemoryLoadedOrCachedPaths(std::less<core::string>(), stl_allocator<core::string, kMemSerializationId>(label)),
      m_ThreadedObjectActivationQueue(label), m_FailedReadsToUnlink(0), m_ReadTookFailedObject(false),
      m_PreallocateReferencedObjects(false)
{
    m_Remapper =
        OXLEN_NEW_AUTOLABEL(Remapper, kMemSerialization, "PersistentManager.Remapper", "Remapper", kMemSerialization);
}

PersistentManager::~PersistentManager()
{
    Lock(kMutexLock);
    for (int i = 0; i < int(m_Streams.size()); ++i)
        ReleaseSlot(i, true);
    // Objects still queued were never registered: they go with the manager.
    for (auto& entry : m_ThreadedObjectActivationQueue)
        delete_object_internal(entry.second.object);
    m_ThreadedObjectActivationQueue.clear();
    OXLEN_DELETE(m_Remapper, kMemSerialization);
    Unlock(kMutexLock);
}

void PersistentManager::HandleThreadAccessRestrictions()
{
    if (!gDiagErrorOnMainThreadPMLocks.GetValue() || !CurrentThread::IsMainThread())
        return;
    const StackTraceLogType previous = GetStackTraceLogType(LogType_Error);
    SetStackTraceLogType(LogType_Error, kStackTraceLogFull);
    ErrorString("Attemping to lock the PersistentManager mutex on the main thread while main thread locking is "
                "restricted.");
    SetStackTraceLogType(LogType_Error, previous);
}

void PersistentManager::Lock(int lockFlags, profiling::Marker* marker)
{
    if (lockFlags == kLockFlagNone)
        return;
    HandleThreadAccessRestrictions();
    if ((lockFlags & kMutexLock) != 0)
        LockWithSample(m_Mutex, marker != nullptr ? *marker : g_LockPersistentManagerMarker);
    if ((lockFlags & kIntegrationMutexLock) != 0)
        LockWithSample(m_IntegrationMutex, marker != nullptr ? *marker : g_LockPersistentManagerMarker);
}

void PersistentManager::Unlock(int lockFlags)
{
    if ((lockFlags & kIntegrationMutexLock) != 0)
        m_IntegrationMutex.Unlock();
    if ((lockFlags & kMutexLock) != 0)
        m_Mutex.Unlock();
}

bool PersistentManager::TryLockIntegrationMutex()
{
    return m_IntegrationMutex.TryLock();
}

int PersistentManager::LockMissing(int held, int wanted, profiling::Marker* marker)
{
    const int missing = wanted & ~held;
    Lock(missing, marker);
    return missing;
}

void PersistentManager::SetPathRemap(core::string_ref path, core::string_ref target)
{
    AutoLock lock(*this, kMutexLock);
    const core::string key(path, kMemSerialization);
    if (target.empty())
        m_PathRemap.erase(key);
    else
        m_PathRemap.emplace(key, core::string(target, kMemSerialization));
}

core::string PersistentManager::RemapToAbsolutePath(core::string_ref path)
{
    AutoLock lock(*this, kMutexLock);
    const auto found = m_PathRemap.find(core::string(path, kMemTempAlloc));
    if (found != m_PathRemap.end())
        return core::string(found->second, kMemTempAlloc);
    return GetFileSystem().ToAbsolute(path);
}

core::string PersistentManager::AppendPathNameExtension(core::string_ref path, core::string_ref extension)
{
    core::string result(path, kMemTempAlloc);
    if (!extension.empty())
    {
        result.push_back('.');
        result.append(extension);
    }
    return result;
}

void PersistentManager::AddStream()
{
    AutoLock lock(*this, kMutexLock);
    AllocationRootScope root(m_MemLabel);
    m_Streams.push_back(StreamNameSpace());
    m_GlobalToLocalNameSpace.emplace_back(kMemSerialization);
    m_LocalToGlobalNameSpace.emplace_back(kMemSerialization);
}

PersistentManager::StreamNameSpace* PersistentManager::GetSlot(int pathID)
{
    return pathID >= 0 && size_t(pathID) < m_Streams.size() ? &m_Streams[pathID] : nullptr;
}

SerializedFile* PersistentManager::OpenSerializedFile(const core::string& absolute, const core::string& rootName,
                                                      TransferInstructionFlags flags, bool withResourceImages,
                                                      VFS::FileSize offset, VFS::FileSize size, CacheReaderBase* reader)
{
    SerializedFile* file =
        OXLEN_NEW_AUTOLABEL(SerializedFile, kMemSerialization, "SerializedFile", rootName.c_str(), kMemSerialization);
    ResourceImageGroup images;
    if (withResourceImages)
    {
        for (const auto& image : kResourceImageExtensions)
        {
            const core::string imagePath = AppendPathNameExtension(absolute, image.extension);
            if (IsFileCreated(imagePath))
                images.AddResourceImage(image.slot, imagePath);
        }
    }
    if (file->InitializeRead(absolute, images, kStreamCacheSize, false, flags, offset, size, reader) !=
        kSerializedFileLoadErrorNone)
    {
        // The reader has told why.
        file->Release();
        return nullptr;
    }
    return file;
}

PersistentManager::StreamNameSpace* PersistentManager::GetStreamNameSpaceInternal(int pathID)
{
    StreamNameSpace* slot = GetSlot(pathID);
    if (slot == nullptr || slot->stream != nullptr)
        return slot;
    const core::string path = PathIDToPathNameInternal(pathID, true);
    if (path.empty())
        return slot;
    const core::string absolute = RemapToAbsolutePath(path);
    const LoadFileHeadersSample sample(pathID, path);
    TransferInstructionFlags flags = kNoTransferInstructionFlags;
    for (const char* builtin : kBuiltinResourcePaths)
    {
        if (StrIEquals(path.c_str(), builtin))
            flags = SerializedFile::kLoadHiddenFromAnyEngineVersion;
    }
    SerializedFile* file = OpenSerializedFile(absolute, path, flags, true, 0, SerializedFile::kReadToEnd, nullptr);
    if (file == nullptr)
        return slot;
    slot->stream = file;
    // Entering the external files may add slots: the slot is looked up again afterwards.
    FillNameSpaceTables(pathID);
    return &m_Streams[pathID];
}

PersistentManager::StreamNameSpace* PersistentManager::GetStreamNameSpaceInternal(core::string_ref path)
{
    return GetStreamNameSpaceInternal(InsertPathNameInternal(path, true));
}

SerializedFile* PersistentManager::GetSerializedFile(int pathID, int lockFlags)
{
    if (pathID == -1)
        return nullptr;
    const int took = LockMissing(lockFlags, kMutexLock);
    StreamNameSpace* slot = GetStreamNameSpaceInternal(pathID);
    SerializedFile* file = slot != nullptr ? slot->stream : nullptr;
    Unlock(took);
    return file;
}

SerializedFile* PersistentManager::GetSerializedFile(core::string_ref path, int lockFlags)
{
    const int took = LockMissing(lockFlags, kMutexLock);
    SerializedFile* file = GetSerializedFile(InsertPathNameInternal(path, true), lockFlags | kMutexLock);
    Unlock(took);
    return file;
}

void PersistentManager::FillNameSpaceTables(int pathID)
{
    const SerializedFile& file = *m_Streams[pathID].stream;
    const auto& externals = file.GetExternalRefs();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const FileIdentifier& external = externals[i];
        // A data file names files of the data folder or of a mounted archive; any other place is not
        // its to reach, so references into it resolve to nothing.
        if (!StaysInsideFolder(external.pathName))
        {
            const core::string path = PathIDToPathNameInternal(pathID, true);
            ErrorStringMsg("The serialized file '%s' refers to the file '%s', which lies outside the data folder; "
                           "references to it are ignored.",
                           path.c_str(), external.pathName.c_str());
            continue;
        }
        const int global = InsertFileIdentifierInternal(external, kFileIdentifierInsertExternal);
        if (global < 0)
            continue;
        const int local = int(i + 1);
        m_GlobalToLocalNameSpace[pathID].insert(global, local);
        m_LocalToGlobalNameSpace[pathID][local] = global;
    }
    m_GlobalToLocalNameSpace[pathID][pathID] = 0;
    m_LocalToGlobalNameSpace[pathID][0] = pathID;
}

void PersistentManager::ReleaseSlot(int pathID, bool dropDestroyedObjects)
{
    StreamNameSpace& slot = m_Streams[pathID];
    if (dropDestroyedObjects && slot.destroyedObjects != nullptr)
        OXLEN_DELETE(slot.destroyedObjects, kMemSerialization);
    if (slot.stream != nullptr)
    {
        slot.stream->Release();
        slot.stream = nullptr;
    }
    m_GlobalToLocalNameSpace[pathID].clear();
    m_LocalToGlobalNameSpace[pathID].clear();
}

bool PersistentManager::IsDestroyed(const StreamNameSpace& slot, long long localID) const
{
    if (slot.destroyedObjects == nullptr)
        return false;
    for (const long long destroyed : *slot.destroyedObjects)
    {
        if (destroyed == localID)
            return true;
    }
    return false;
}

bool PersistentManager::LoadFileStream(core::string_ref path, const core::string& realPath,
                                       TransferInstructionFlags flags, VFS::FileSize offset, VFS::FileSize size,
                                       CacheReaderFactory readerFactory)
{
    AutoLock lock(*this, kMutexLock);
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1)
        return false;
    if (m_Streams[pathID].stream != nullptr)
    {
        ErrorString("Trying to load a stream which is already loaded.");
        return false;
    }
    const LoadFileHeadersSample sample(pathID, core::string(path, kMemTempAlloc));
    if (!IsFileCreated(realPath))
        return false;
    CacheReaderBase* reader = readerFactory != nullptr ? readerFactory(kMemSerialization, -1, realPath) : nullptr;
    SerializedFile* file = OpenSerializedFile(realPath, realPath, flags, false, offset, size, reader);
    if (file == nullptr)
        return false;
    m_Streams[pathID].stream = file;
    FillNameSpaceTables(pathID);
    Mutex::AutoLock pathsLock(m_MemoryLoadedOrCachedPathsMutex);
    m_MemoryLoadedOrCachedPaths.insert(core::string(path, kMemSerialization));
    return true;
}

bool PersistentManager::HasMemoryOrCachedSerializedFile(const core::string& path)
{
    Mutex::AutoLock lock(m_MemoryLoadedOrCachedPathsMutex);
    return m_MemoryLoadedOrCachedPaths.count(path) != 0;
}

bool PersistentManager::IsStreamLoaded(core::string_ref path)
{
    AutoLock lock(*this, kMutexLock);
    const StreamNameSpace* slot = GetSlot(InsertPathNameInternal(path, false));
    return slot != nullptr && slot->stream != nullptr;
}

void PersistentManager::UnloadStream(core::string_ref path, bool dropDestroyedObjects)
{
    AutoLock lock(*this, kMutexLock);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID == -1)
        return;
    ReleaseSlot(pathID, dropDestroyedObjects);
    Mutex::AutoLock pathsLock(m_MemoryLoadedOrCachedPathsMutex);
    m_MemoryLoadedOrCachedPaths.erase(core::string(path, kMemTempAlloc));
}

void PersistentManager::UnloadStreams()
{
    AutoLock lock(*this, kMutexLock);
    for (int i = 0; i < int(m_Streams.size()); ++i)
        ReleaseSlot(i, false);
}

void PersistentManager::UnloadNonDirtyStreams()
{
    AutoLock lock(*this, kMutexLock);
    int unloaded = 0;
    int kept = 0;
    for (int i = 0; i < int(m_Streams.size()); ++i)
    {
        const StreamNameSpace& slot = m_Streams[i];
        if (slot.stream == nullptr)
            continue;
        // A file from memory or a cache cannot be opened again by path, and one with destroyed
        // objects would bring them back.
        if (HasMemoryOrCachedSerializedFile(PathIDToPathNameInternal(i, true)) ||
            (slot.destroyedObjects != nullptr && !slot.destroyedObjects->empty()))
        {
            ++kept;
            continue;
        }
        ReleaseSlot(i, true);
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID,
                                                               SerializedObjectIdentifier& identifier)
{
    Lock(kMutexLock, &s_IDRemappingMarker);
    const bool mapped = m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
    Unlock(kMutexLock);
    return mapped;
}

int32_t PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    Lock(kMutexLock, &s_IDRemappingMarker);
    const int32_t instanceID = m_Remapper->GetOrGenerateInstanceID(identifier);
    Unlock(kMutexLock);
    return instanceID;
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& local,
                                                                    int32_t& instanceID, int lockFlags)
{
    LocalSerializedObjectIdentifierToInstanceID(-1, local, instanceID, lockFlags);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(int fileIndex,
                                                                    const LocalSerializedObjectIdentifier& local,
                                                                    int32_t& instanceID, int lockFlags)
{
    instanceID = 0;
    if (local.localIdentifierInFile == 0)
        return;
    const int took = LockMissing(lockFlags, kMutexLock, &s_IDRemappingMarker);
    if (fileIndex == -1)
        fileIndex = m_ActiveNameSpaceForLoading;
    int global = fileIndex;
    if (local.localSerializedFileIndex != 0)
    {
        global = -1;
        if (fileIndex >= 0 && size_t(fileIndex) < m_LocalToGlobalNameSpace.size())
        {
            const auto& table = m_LocalToGlobalNameSpace[fileIndex];
            const auto found = table.find(local.localSerializedFileIndex);
            if (found != table.end())
                global = found->second;
        }
    }
    if (global != -1)
        instanceID = m_Remapper->GetOrGenerateInstanceID({global, local.localIdentifierInFile});
    const bool preallocate = instanceID != 0 && m_PreallocateReferencedObjects;
    Unlock(took);
    if (preallocate)
        PreallocateObjectThreaded(instanceID, lockFlags);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                                    LocalSerializedObjectIdentifier& local)
{
    local = LocalSerializedObjectIdentifier();
    if (instanceID == 0)
        return;
    AutoLock lock(*this, kMutexLock);
    SerializedObjectIdentifier identifier;
    if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        local = GlobalToLocalSerializedFileIndex(identifier);
}

LocalSerializedObjectIdentifier
PersistentManager::GlobalToLocalSerializedFileIndex(const SerializedObjectIdentifier& identifier)
{
    AutoLock lock(*this, kMutexLock);
    const int writing = m_ActiveNameSpaceForWriting;
    // Without a file being written there is no file-local form.
    if (writing < 0 || size_t(writing) >= m_GlobalToLocalNameSpace.size())
        return LocalSerializedObjectIdentifier();
    AllocationRootScope root(m_MemLabel);
    auto& globalToLocal = m_GlobalToLocalNameSpace[writing];
    const auto found = globalToLocal.find(identifier.serializedFileIndex);
    if (found != globalToLocal.end())
        return {found->second, identifier.localIdentifierInFile};
    // A file the written one does not name yet becomes its next external reference.
    auto& localToGlobal = m_LocalToGlobalNameSpace[writing];
    const int local = localToGlobal.empty() ? 1 : (localToGlobal.end() - 1)->first + 1;
    globalToLocal[identifier.serializedFileIndex] = local;
    localToGlobal[local] = identifier.serializedFileIndex;
    return {local, identifier.localIdentifierInFile};
}

int32_t PersistentManager::GetInstanceIDFromPathAndFileID(core::string_ref path, long long fileID)
{
    AutoLock lock(*this, kMutexLock);
    return m_Remapper->GetOrGenerateInstanceID({InsertPathNameInternal(path, true), fileID});
}

const Oxlen::Type* PersistentManager::GetTypeFromPathAndFileID(core::string_ref path, long long fileID)
{
    AutoLock lock(*this, kMutexLock);
    const StreamNameSpace* slot = GetStreamNameSpaceInternal(path);
    if (slot == nullptr || slot->stream == nullptr)
        return nullptr;
    const Oxlen::Type* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label = kMemBaseObject;
    return slot->stream->GetProduceData(fileID, type, script, label) ? type : nullptr;
}

void PersistentManager::GetSerializedTypeAndIdentifier(int32_t instanceID, const Oxlen::Type*& type,
                                                       SerializedObjectIdentifier& identifier, int lockFlags)
{
    type = nullptr;
    const int took = LockMissing(lockFlags, kMutexLock);
    if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        const StreamNameSpace* slot = GetStreamNameSpaceInternal(identifier.serializedFileIndex);
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemBaseObject;
        if (slot == nullptr || slot->stream == nullptr ||
            !slot->stream->GetProduceData(identifier.localIdentifierInFile, type, script, label))
            type = nullptr;
    }
    Unlock(took);
}

const Oxlen::Type* PersistentManager::GetSerializedType(int32_t instanceID)
{
    const Oxlen::Type* type = nullptr;
    SerializedObjectIdentifier identifier;
    GetSerializedTypeAndIdentifier(instanceID, type, identifier, kLockFlagNone);
    return type;
}

void PersistentManager::GetSerializedTypes(const dynamic_array<int32_t>& instanceIDs,
                                           dynamic_array<const Oxlen::Type*>& types)
{
    AutoLock lock(*this, kMutexLock);
    for (const int32_t instanceID : instanceIDs)
    {
        const Oxlen::Type* type = nullptr;
        SerializedObjectIdentifier identifier;
        GetSerializedTypeAndIdentifier(instanceID, type, identifier, kMutexLock);
        types.push_back(type);
    }
}

void PersistentManager::GetSerializedTypesAndIdentifiers(const dynamic_array<int32_t>& instanceIDs,
                                                         dynamic_array<const Oxlen::Type*>& types,
                                                         dynamic_array<SerializedObjectIdentifier>& identifiers)
{
    AutoLock lock(*this, kMutexLock);
    for (const int32_t instanceID : instanceIDs)
    {
        const Oxlen::Type* type = nullptr;
        SerializedObjectIdentifier identifier;
        GetSerializedTypeAndIdentifier(instanceID, type, identifier, kMutexLock);
        types.push_back(type);
        identifiers.push_back(identifier);
    }
}

void PersistentManager::GetAllFileIDs(core::string_ref path, dynamic_array<long long>& fileIDs)
{
    AutoLock lock(*this, kMutexLock);
    const StreamNameSpace* slot = GetStreamNameSpaceInternal(path);
    if (slot == nullptr || slot->stream == nullptr)
        return;
    dynamic_array<long long> all(kMemTempAlloc);
    slot->stream->GetAllFileIDs(all);
    fileIDs.reserve(fileIDs.size() + all.size());
    for (const long long fileID : all)
    {
        if (!IsDestroyed(*slot, fileID))
            fileIDs.push_back(fileID);
    }
}

void PersistentManager::GetAllFileIDsAndTypesFromPath(const core::string& path, dynamic_array<long long>& fileIDs,
                                                      dynamic_array<const Oxlen::Type*>& types)
{
    AutoLock lock(*this, kMutexLock);
    const size_t first = fileIDs.size();
    GetAllFileIDs(path, fileIDs);
    const StreamNameSpace* slot = GetStreamNameSpaceInternal(path);
    for (size_t i = first; i < fileIDs.size(); ++i)
    {
        const Oxlen::Type* type = nullptr;
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemBaseObject;
        slot->stream->GetProduceData(fileIDs[i], type, script, label);
        types.push_back(type);
    }
}

void PersistentManager::GetInstanceIDsAtPath(core::string_ref path, core::flat_set<int32_t>* instanceIDs)
{
    AutoLock lock(*this, kMutexLock);
    const int pathID = InsertPathNameInternal(path, true);
    dynamic_array<long long> fileIDs(kMemTempAlloc);
    GetAllFileIDs(path, fileIDs);
    for (const long long fileID : fileIDs)
        instanceIDs->emplace_back_unsorted(m_Remapper->GetOrGenerateInstanceID({pathID, fileID}));
    // Sorts the set and removes duplicates.
    m_Remapper->GetAllLoadedObjectsForSerializedFileIndex(pathID, instanceIDs);
}

void PersistentManager::GetLoadedInstanceIDsAtPath(core::string_ref path, core::flat_set<int32_t>* instanceIDs)
{
    AutoLock lock(*this, kMutexLock);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID != -1)
        m_Remapper->GetAllLoadedObjectsForSerializedFileIndex(pathID, instanceIDs);
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    ProfilerMarkerScope sample(s_IsObjectAvailableMarker);
    AutoLock lock(*this, kMutexLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    const StreamNameSpace* slot = GetStreamNameSpaceInternal(identifier.serializedFileIndex);
    if (slot == nullptr || slot->stream == nullptr || IsDestroyed(*slot, identifier.localIdentifierInFile))
        return false;
    const Oxlen::Type* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label = kMemBaseObject;
    if (!slot->stream->GetProduceData(identifier.localIdentifierInFile, type, script, label))
        return false;
    return type != nullptr && type->produceFunction != nullptr && !type->isAbstract;
}

core::string PersistentManager::GetPathName(int32_t instanceID)
{
    AutoLock lock(*this, kMutexLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return core::string(kMemTempAlloc);
    return PathIDToPathNameInternal(identifier.serializedFileIndex, true);
}

bool PersistentManager::RemoveObjectsFromPath(core::string_ref path)
{
    AutoLock lock(*this, kMutexLock);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID == -1)
        return false;
    dynamic_array<int32_t> removed(kMemTempAlloc);
    m_Remapper->RemoveCompleteSerializedFileIndex(pathID, removed);
    return true;
}

void PersistentManager::DestroyFromFile(int32_t instanceID)
{
    AutoLock lock(*this, kMutexLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    StreamNameSpace* slot = GetStreamNameSpaceInternal(identifier.serializedFileIndex);
    if (slot == nullptr || slot->stream == nullptr)
        return;
    if (slot->destroyedObjects == nullptr)
        slot->destroyedObjects = OXLEN_NEW_AUTOLABEL(dynamic_array<long long>, kMemSerialization, "SerializedFile",
                                                     "DestroyedObjects", kMemSerialization);
    slot->destroyedObjects->push_back(identifier.localIdentifierInFile);
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, UnpersistMode mode)
{
    ProfilerMarkerScope sample(s_MakeObjectUnpersistentMarker);
    AutoLock lock(*this, kMutexLock);
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    if (mode == kDestroyFromFile)
        DestroyFromFile(instanceID);
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::RemovePersistentObjectFromMappingStep1(Object* object)
{
    AutoLock lock(*this, kMutexLock);
    m_Remapper->Remove(object->GetInstanceID());
}

void PersistentManager::RemovePersistentObjectFromMappingStep2(Object* object)
{
    object->SetIsPersistent(false);
}
