// The reading half of the persistent manager: objects read on the loading thread into the threaded
// activation queue, produced unregistered and given AwakeFromLoadThreaded, and their integration
// on the main thread (registration under one write lock, then AwakeFromLoad in awake-queue order),
// all at once or one object at a time.
#include <algorithm>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerMarkers.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"

using namespace persistentmanager;

namespace
{
typedef profiling::Marker::MetadataDesc Desc;

profiling::Marker s_ReadObjectThreadedMarker(profiling::kProfilerCategoryLoading, "Loading.ReadObjectThreaded", 0);
profiling::Marker s_AwakeFromLoadThreadedMarker(profiling::kProfilerCategoryLoading, "AwakeFromLoad Threaded", 0);
profiling::Marker s_LoadRemainingMarker(profiling::kProfilerCategoryLoading, "Loading.LoadRemainingPreallocatedObjects",
                                        0);
profiling::Marker s_LoadObjectsThreadedMarker(profiling::kProfilerCategoryLoading, "LoadObjectsThreaded", 0);
profiling::Marker s_LoadFileThreadedMarker(profiling::kProfilerCategoryLoading, "LoadFileThreaded", 0);
constinit Desc s_PathNameDesc{nullptr, kOxlenProfilerMarkerDataTypeString, kOxlenProfilerMarkerDataUnitUndefined,
                              "Path Name"};
profiling::Marker s_LoadFileObjectsMarker(profiling::kProfilerCategoryLoading, "LoadFileThreaded_LoadObjects", 0,
                                          &s_PathNameDesc);
profiling::Marker s_IntegrateAllMarker(profiling::kProfilerCategoryLoading, "IntegrateAllThreadedObjects", 0);
profiling::Marker s_FindInQueueMarker(profiling::kProfilerCategoryLoading, "Loading.FindInThreadedActivationQueue", 0);
profiling::Marker s_ReadObjectMarker(profiling::kProfilerCategoryLoading, "Loading.ReadObject", 0);
profiling::Marker s_LoadFileCompletelyMarker(profiling::kProfilerCategoryLoading, "Loading.LoadFileCompletely", 0);

const char kRecursiveSerializationError[] =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# "
    "classes may not load objects either. See stacktrace.)";

// One item of a batch; batches sort by identifier so that each file is read front to back.
struct ObjectLoadData
{
    SerializedObjectIdentifier identifier;
    int32_t instanceID;

    friend bool operator<(const ObjectLoadData& a, const ObjectLoadData& b) { return a.identifier < b.identifier; }
};

// Restores the preallocation switch when a batch ends.
class PreallocationSwitchScope
{
public:
    PreallocationSwitchScope(bool& value, bool on) : m_Value(value), m_Previous(value)
    {
        if (on)
            m_Value = true;
    }
    ~PreallocationSwitchScope() { m_Value = m_Previous; }
    PreallocationSwitchScope(const PreallocationSwitchScope&) = delete;
    PreallocationSwitchScope& operator=(const PreallocationSwitchScope&) = delete;

private:
    bool& m_Value;
    bool m_Previous;
};
} // namespace

Object* PersistentManager::ProduceObject(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                         int32_t instanceID, ObjectCreationMode mode, int)
{
    const Oxlen::Type* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label = kMemBaseObject;
    if (!file.GetProduceData(identifier.localIdentifierInFile, type, script, label))
        return nullptr;
    Object* object = Object::Produce(TypeOf<Object>(), type, instanceID, label, mode);
    if (object == nullptr)
    {
        if (type != nullptr)
            ErrorStringMsg("Could not produce class with ID %d.", type->persistentTypeID);
        else
            ErrorString("Could not produce class with NULL type.");
    }
    return object;
}

Object* PersistentManager::CreateThreadActivationQueueEntry(SerializedFile& file,
                                                            const SerializedObjectIdentifier& identifier,
                                                            int32_t instanceID, bool readNow, int lockFlags)
{
    const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    Object* object = nullptr;
    const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
    if (found != m_ThreadedObjectActivationQueue.end())
    {
        // A failed object waits for its destruction; it is not read again before.
        if (!found->second.readFailed)
        {
            if (readNow)
                found->second.readStarted = true;
            object = found->second.object;
        }
    }
    else
    {
        object = ProduceObject(file, identifier, instanceID, kCreateOffMainThread, lockFlags | took);
        if (object != nullptr)
            m_ThreadedObjectActivationQueue.insert(
                instanceID, ThreadedAwakeData{instanceID, false, false, readNow, false, nullptr, object});
    }
    Unlock(took);
    return object;
}

void PersistentManager::PostReadActivationQueue(int32_t instanceID, const TypeTree* oldType, bool didSafeLoad,
                                                int lockFlags)
{
    const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
    if (found != m_ThreadedObjectActivationQueue.end())
    {
        {
            ProfilerMarkerScope sample(s_AwakeFromLoadThreadedMarker);
            found->second.object->AwakeFromLoadThreaded();
        }
        found->second.oldType = oldType;
        found->second.didSafeLoad = didSafeLoad;
        found->second.completed = true;
    }
    if (m_ReadTookFailedObject)
        ++m_FailedReadsToUnlink;
    m_ReadTookFailedObject = false;
    Unlock(took);
}

SerializedFile* PersistentManager::GetSerializedFileIfObjectAvailable(int fileIndex, long long localID, int lockFlags)
{
    if (fileIndex == -1)
        return nullptr;
    const int took = LockMissing(lockFlags, kMutexLock);
    const StreamNameSpace* slot = GetStreamNameSpaceInternal(fileIndex);
    SerializedFile* file = nullptr;
    if (slot != nullptr && slot->stream != nullptr &&
        slot->stream->GetObjects().find(localID) != slot->stream->GetObjects().end() && !IsDestroyed(*slot, localID))
        file = slot->stream;
    Unlock(took);
    return file;
}

Object* PersistentManager::ReadAndActivateObjectThreaded(int32_t instanceID,
                                                         const SerializedObjectIdentifier& identifier,
                                                         SerializedFile* file, bool isPersistent, bool, int lockFlags)
{
    // The whole read holds the loading mutex: the file must not be unloaded under it.
    const int took = LockMissing(lockFlags, kMutexLock);
    const int held = lockFlags | kMutexLock;
    if (file == nullptr)
        file =
            GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile, held);
    Object* object = nullptr;
    if (file != nullptr)
    {
        profiler_begin_instance_id(&s_ReadObjectThreadedMarker, instanceID);
        object = CreateThreadActivationQueueEntry(*file, identifier, instanceID, true, held);
        if (object != nullptr)
        {
            const TypeTree* oldType = nullptr;
            bool didSafeLoad = false;
            m_ActiveNameSpaceForLoading = identifier.serializedFileIndex;
            const bool read = file->ReadObject(identifier.localIdentifierInFile, kCreateOffMainThread, isPersistent,
                                               &oldType, &didSafeLoad, *object, *file->GetCacheReader());
            m_ActiveNameSpaceForLoading = -1;
            if (read)
            {
                PostReadActivationQueue(instanceID, oldType, didSafeLoad, held);
            }
            else
            {
                MarkReadFailed(instanceID, identifier, held);
                object = nullptr;
            }
        }
        profiler_end(&s_ReadObjectThreadedMarker);
    }
    Unlock(took);
    return object;
}

Object* PersistentManager::PreallocateObjectThreaded(int32_t instanceID, int lockFlags)
{
    const int took =
        LockMissing(lockFlags, kMutexLock | kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    // Under the integration mutex an object cannot move from the queue into the registry meanwhile.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
    {
        const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
        if (found != m_ThreadedObjectActivationQueue.end())
        {
            object = found->second.object;
            // The object being read points at a failed one too: the unlinking after its read must
            // reach it.
            if (found->second.readFailed)
                m_ReadTookFailedObject = true;
        }
        else
        {
            SerializedObjectIdentifier identifier;
            const int held = kMutexLock | kIntegrationMutexLock;
            if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
            {
                if (SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex,
                                                                              identifier.localIdentifierInFile, held))
                    object = CreateThreadActivationQueueEntry(*file, identifier, instanceID, false, held);
            }
        }
    }
    Unlock(took);
    return object;
}

Object* PersistentManager::ReadObjectThreaded(int32_t instanceID, int lockFlags)
{
    {
        const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
        const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
        const bool started = found != m_ThreadedObjectActivationQueue.end() && found->second.readStarted;
        Object* queued = started && !found->second.readFailed ? found->second.object : nullptr;
        Unlock(took);
        if (started)
            return queued;
    }
    const int took = LockMissing(lockFlags, kMutexLock);
    Object* object = nullptr;
    SerializedObjectIdentifier identifier;
    if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        object = ReadAndActivateObjectThreaded(instanceID, identifier, nullptr, true, false, lockFlags | kMutexLock);
    Unlock(took);
    return object;
}

void PersistentManager::CheckInstanceIDsLoaded(int32_t* instanceIDs, int count, int lockFlags)
{
    const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    for (int i = 0; i < count; ++i)
    {
        if (m_ThreadedObjectActivationQueue.count(instanceIDs[i]) != 0)
            instanceIDs[i] = 0;
    }
    // Still under the integration mutex: integration moves objects from the queue to the registry.
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
    Unlock(took);
}

void PersistentManager::LoadRemainingPreallocatedObjects(int lockFlags)
{
    ProfilerMarkerScope sample(s_LoadRemainingMarker);
    const int took = LockMissing(lockFlags, kMutexLock);
    const int held = lockFlags | kMutexLock;
    dynamic_array<ObjectLoadData> batch(kMemTempAlloc);
    for (;;)
    {
        batch.clear();
        batch.reserve(100);
        {
            const int tookIntegration =
                LockMissing(held, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
            for (auto& entry : m_ThreadedObjectActivationQueue)
            {
                if (entry.second.readStarted)
                    continue;
                // Marked now, so that an object that turns out unreadable is not tried forever.
                entry.second.readStarted = true;
                batch.push_back({SerializedObjectIdentifier(), entry.first});
            }
            Unlock(tookIntegration);
        }
        if (batch.empty())
            break;
        for (ObjectLoadData& item : batch)
        {
            if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(item.instanceID, item.identifier))
                item.instanceID = 0;
        }
        std::sort(batch.begin(), batch.end());
        for (const ObjectLoadData& item : batch)
        {
            if (item.instanceID != 0)
                ReadAndActivateObjectThreaded(item.instanceID, item.identifier, nullptr, true, false, held);
        }
    }
    // The batch is whole: what points at its failed objects is known now.
    const int tookIntegration = LockMissing(held, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    UnlinkFailedReadsInternal();
    Unlock(tookIntegration);
    Unlock(took);
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress,
                                            bool sortByFile, int lockFlags, bool preallocateReferenced)
{
    if (count <= 0)
        return;
    ProfilerMarkerScope sample(s_LoadObjectsThreadedMarker);
    const int took = LockMissing(lockFlags, kMutexLock);
    const int held = lockFlags | kMutexLock;
    {
        const PreallocationSwitchScope preallocation(m_PreallocateReferencedObjects, preallocateReferenced);
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.assign_range(instanceIDs, instanceIDs + count);
        CheckInstanceIDsLoaded(ids.data(), count, held);
        dynamic_array<ObjectLoadData> batch(kMemTempAlloc);
        batch.reserve(size_t(count));
        for (const int32_t instanceID : ids)
        {
            ObjectLoadData item{SerializedObjectIdentifier(), instanceID};
            if (instanceID != 0 && !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, item.identifier))
                item.instanceID = 0;
            batch.push_back(item);
        }
        if (sortByFile)
            std::stable_sort(batch.begin(), batch.end());
        for (const ObjectLoadData& item : batch)
        {
            progress.ItemProcessed();
            if (item.instanceID == 0)
                continue;
            if (Object* object =
                    ReadAndActivateObjectThreaded(item.instanceID, item.identifier, nullptr, true, false, held))
                progress.ObjectLoaded(*object);
        }
        LoadRemainingPreallocatedObjects(held);
    }
    Unlock(took);
}

bool PersistentManager::PreallocateFileIDs(int fileIndex, core::string_ref path, const long long* fileIDs,
                                           int32_t* instanceIDs, int count)
{
    long long smallest = 0;
    long long largest = 0;
    for (int i = 0; i < count; ++i)
    {
        smallest = std::min(smallest, fileIDs[i]);
        largest = std::max(largest, fileIDs[i]);
    }
    // The range holds local identifiers 0 to the largest, two ids apart: one outside it would
    // collide with another object's id or wrap past the largest instance id.
    int32_t first = 0;
    int32_t last = 0;
    if (smallest < 0 || !m_Remapper->PreallocateIDs(largest, fileIndex, first, last))
    {
        const core::string name(path, kMemTempAlloc);
        ErrorStringMsg("The local identifiers of '%s' (from %lld to %lld) do not fit in a range of instance ids; the "
                       "file is not loaded.",
                       name.c_str(), smallest, largest);
        return false;
    }
    for (int i = 0; i < count; ++i)
        instanceIDs[i] = m_Remapper->GetOrGenerateInstanceID({fileIndex, fileIDs[i]});
    return true;
}

int PersistentManager::LoadFileCompletelyThreaded(core::string_ref path, long long* fileIDs, int32_t* instanceIDs,
                                                  int count, int loadFlags, LoadProgress& progress, int lockFlags)
{
    ProfilerMarkerScope sample(s_LoadFileThreadedMarker);
    const int took = LockMissing(lockFlags, kMutexLock);
    const int held = lockFlags | kMutexLock;
    const PreallocationSwitchScope preallocation(m_PreallocateReferencedObjects,
                                                 (loadFlags & kLoadFlagPreallocateReferencedObjects) != 0);
    const bool preallocateIDs = (loadFlags & kLoadFlagPreallocateIDs) != 0;
    const int fileIndex = InsertPathNameInternal(path, true);
    SerializedFile* file = GetSerializedFile(fileIndex, held);
    int result = 1;
    if (file != nullptr)
    {
        const SerializedFile::AutoFileCacherReadOverride override(file);
        dynamic_array<long long> allFileIDs(kMemTempAlloc);
        dynamic_array<int32_t> allInstanceIDs(kMemTempAlloc);
        if (count == -1)
        {
            GetAllFileIDs(path, allFileIDs);
            count = int(allFileIDs.size());
            progress.totalItems += float(count);
            allInstanceIDs.resize_initialized(allFileIDs.size(), 0);
            fileIDs = allFileIDs.data();
            instanceIDs = allInstanceIDs.data();
        }
        bool fits = true;
        if (preallocateIDs)
        {
            fits = PreallocateFileIDs(fileIndex, path, fileIDs, instanceIDs, count);
        }
        else
        {
            m_Remapper->GetOrGenerateInstanceIDs(fileIndex, fileIDs, instanceIDs, size_t(count));
            CheckInstanceIDsLoaded(instanceIDs, count, held);
        }
        if (fits)
        {
            {
                // The whole file goes into the queue: room for it at once, not table after table.
                const int tookIntegration =
                    LockMissing(held, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
                m_ThreadedObjectActivationQueue.reserve(m_ThreadedObjectActivationQueue.size() + size_t(count));
                Unlock(tookIntegration);
            }
            {
                const core::string name(path, kMemTempAlloc);
                const ProfilerMarkerData value{kOxlenProfilerMarkerDataTypeString, {}, 0, name.c_str()};
                profiler_emit(&s_LoadFileObjectsMarker, kOxlenProfilerMarkerEventTypeBegin, 1, &value);
                for (int i = 0; i < count; ++i)
                {
                    progress.ItemProcessed();
                    if (instanceIDs[i] == 0)
                        continue;
                    if (Object* object = ReadAndActivateObjectThreaded(instanceIDs[i], {fileIndex, fileIDs[i]}, file,
                                                                       !preallocateIDs, false, held))
                        progress.ObjectLoaded(*object);
                }
                profiler_end(&s_LoadFileObjectsMarker);
            }
            LoadRemainingPreallocatedObjects(held);
            // Scene objects keep their ids but no mapping: they are not persistent.
            if (preallocateIDs)
                m_Remapper->ClearPreallocateIDs();
            result = 0;
        }
    }
    Unlock(took);
    return result;
}

void PersistentManager::ExtractActivationQueueInternal(AwakeFromLoadQueue& queue, dynamic_array<Object*>& failed)
{
    UnlinkFailedReadsInternal();
    for (const auto& entry : m_ThreadedObjectActivationQueue)
    {
        if (entry.second.readFailed)
            failed.push_back(entry.second.object);
        else
            queue.Add(*entry.second.object, entry.second.oldType, entry.second.didSafeLoad, kDidLoadFromDisk);
    }
    m_ThreadedObjectActivationQueue = core::hash_map<int32_t, ThreadedAwakeData>(m_MemLabel);
}

void PersistentManager::ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue)
{
    dynamic_array<Object*> failed(kMemTempAlloc);
    Lock(kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    ExtractActivationQueueInternal(queue, failed);
    Unlock(kIntegrationMutexLock);
    DestroyFailedReads(failed);
}

void PersistentManager::ExtractAwakeFromLoadQueue(const int32_t* instanceIDs, size_t count, AwakeFromLoadQueue& queue,
                                                  int lockFlags)
{
    const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    queue.Reserve(unsigned(count));
    UnlinkFailedReadsInternal();
    for (size_t i = 0; i < count; ++i)
    {
        const auto found = m_ThreadedObjectActivationQueue.find(instanceIDs[i]);
        // A failed object stays for the main thread, which destroys it.
        if (found == m_ThreadedObjectActivationQueue.end() || found->second.readFailed)
            continue;
        if (found->second.object != nullptr)
            queue.Add(*found->second.object, found->second.oldType, found->second.didSafeLoad, kDidLoadFromDisk);
        m_ThreadedObjectActivationQueue.erase(found);
    }
    Unlock(took);
}

void PersistentManager::ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& timeSliceQueue, int lockFlags)
{
    AwakeFromLoadQueue sorted(kMemTempAlloc);
    dynamic_array<int32_t> failed(kMemTempAlloc);
    {
        const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
        for (const auto& entry : m_ThreadedObjectActivationQueue)
        {
            if (entry.second.readFailed)
                failed.push_back(entry.first);
            else
                sorted.Add(*entry.second.object, entry.second.oldType, entry.second.didSafeLoad, kDidLoadFromDisk);
        }
        Unlock(took);
    }
    // Failed objects go first: they are destroyed before anything of their batch awakes.
    for (const int32_t instanceID : failed)
        timeSliceQueue.AddSyncInstanceID(instanceID);
    for (int queueIndex = 0; queueIndex < AwakeFromLoadQueue::kMaxQueues; ++queueIndex)
    {
        for (const AwakeFromLoadQueue::Item& item : sorted.GetItems(queueIndex))
            timeSliceQueue.AddSyncInstanceID(item.instanceID);
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    ProfilerMarkerScope sample(s_IntegrateAllMarker);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    dynamic_array<Object*> failed(kMemTempAlloc);
    {
        // Registered before the mutex is released: the loading thread must find every object either
        // queued or registered.
        Lock(kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
        ExtractActivationQueueInternal(queue, failed);
        queue.RegisterObjectInstanceIDs();
        Unlock(kIntegrationMutexLock);
    }
    DestroyFailedReads(failed);
    for (int queueIndex = 0; queueIndex < AwakeFromLoadQueue::kMaxQueues; ++queueIndex)
        queue.PersistentManagerAwakeFromLoad(queueIndex, kDidLoadFromDisk, false);
}

void PersistentManager::LoadAndIntegrateAllPreallocatedObjects(int lockFlags)
{
    const int took = LockMissing(lockFlags, kMutexLock | kIntegrationMutexLock);
    while (!m_ThreadedObjectActivationQueue.empty())
    {
        LoadRemainingPreallocatedObjects(kMutexLock | kIntegrationMutexLock);
        IntegrateAllThreadedObjects();
    }
    Unlock(took);
}

Object* PersistentManager::RegisterPartiallyLoadedObjectInternal(int32_t instanceID)
{
    // The object leaves the queue: it must not keep a pointer to a failed object.
    UnlinkFailedReadsInternal();
    const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
    if (found == m_ThreadedObjectActivationQueue.end() || !found->second.completed)
        return nullptr;
    Object* object = found->second.object;
    m_ThreadedObjectActivationQueue.erase(found);
    Object::RegisterInstanceID(object);
    return object;
}

void PersistentManager::IntegrateObjectAndUnlockIntegrationMutexInternal(int32_t instanceID)
{
    UnlinkFailedReadsInternal();
    dynamic_array<Object*> failed(kMemTempAlloc);
    Object* object = nullptr;
    if (Object* dropped = TakeFailedReadInternal(instanceID))
        failed.push_back(dropped);
    else
        object = RegisterPartiallyLoadedObjectInternal(instanceID);
    m_IntegrationMutex.Unlock();
    DestroyFailedReads(failed);
    if (object != nullptr)
        AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, kDidLoadFromDisk);
}

Object* PersistentManager::GetFromActivationQueue(int32_t instanceID, int lockFlags)
{
    ProfilerMarkerScope sample(s_FindInQueueMarker);
    const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
    Object* object =
        found != m_ThreadedObjectActivationQueue.end() && !found->second.readFailed ? found->second.object : nullptr;
    Unlock(took);
    return object;
}

Object* PersistentManager::GetPartiallyLoadedObject(int32_t instanceID)
{
    Lock(kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
    Object* object =
        found != m_ThreadedObjectActivationQueue.end() && found->second.completed ? found->second.object : nullptr;
    Unlock(kIntegrationMutexLock);
    return object;
}

size_t PersistentManager::GetActivationQueueSize()
{
    Lock(kIntegrationMutexLock);
    const size_t size = m_ThreadedObjectActivationQueue.size();
    Unlock(kIntegrationMutexLock);
    return size;
}

Object* PersistentManager::ReadObject(int32_t instanceID, AwakeFromLoadMode)
{
    profiler_begin_instance_id(&s_ReadObjectMarker, instanceID);
    Lock(kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    Object* object = RegisterPartiallyLoadedObjectInternal(instanceID);
    Unlock(kIntegrationMutexLock);
    if (object != nullptr)
    {
        // Completed by the loading thread: taken over, not read again.
        AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, kDidLoadFromDisk);
    }
    else
    {
        Lock(kMutexLock);
        if (m_ActiveNameSpaceForLoading != -1)
        {
            ErrorString(kRecursiveSerializationError);
        }
        else
        {
            object = ReadObjectThreaded(instanceID, kMutexLock);
            // A failed read is integrated too: the objects it preallocated are read, and it is
            // destroyed, so that the next dereference tries again.
            if (object != nullptr || HasFailedRead(instanceID))
                LoadAndIntegrateAllPreallocatedObjects(kMutexLock);
        }
        Unlock(kMutexLock);
    }
    profiler_end(&s_ReadObjectMarker);
    return object;
}

int PersistentManager::LoadFileCompletely(core::string_ref path)
{
    ProfilerMarkerScope sample(s_LoadFileCompletelyMarker);
    Lock(kMutexLock);
    LoadProgress progress(nullptr, 1.0f, 0.0f);
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, kLoadFlagNone, progress, kMutexLock);
    IntegrateAllThreadedObjects();
    Unlock(kMutexLock);
    return result;
}

void PersistentManager::LoadObjects(const int32_t* instanceIDs, int count, bool sortByFile)
{
    if (count <= 0)
        return;
    Lock(kMutexLock);
    LoadProgress progress(nullptr, 1.0f, float(count));
    LoadObjectsThreaded(instanceIDs, count, progress, sortByFile, kMutexLock);
    LoadAndIntegrateAllPreallocatedObjects(kMutexLock);
    Unlock(kMutexLock);
}

bool PersistentManager::ReloadFromDisk(Object& object)
{
    profiler_begin_instance_id(&s_ReadObjectMarker, object.GetInstanceID());
    Lock(kMutexLock);
    bool reloaded = false;
    SerializedObjectIdentifier identifier;
    SerializedFile* file = nullptr;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(object.GetInstanceID(), identifier))
    {
        DebugStringToFile("Trying to reload asset from disk that is not stored on disk", __FILE__, __LINE__, -1,
                          kLogModeError, object.GetInstanceID());
    }
    else if ((file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex,
                                                        identifier.localIdentifierInFile, kMutexLock)) == nullptr)
    {
        DebugStringToFile("Trying to reload asset but can't find object on disk", __FILE__, __LINE__, -1, kLogModeError,
                          object.GetInstanceID());
    }
    else
    {
        // The object is live and others point at it: a read that fails puts its state back.
        dynamic_array<uint8_t> previous(kMemTempAlloc);
        WriteObjectToVector(object, previous, kNoTransferInstructionFlags, BuildTargetSelection());
        m_ActiveNameSpaceForLoading = identifier.serializedFileIndex;
        reloaded = file->ReadObject(identifier.localIdentifierInFile, kCreateOffMainThread, true, nullptr, nullptr,
                                    object, *file->GetCacheReader());
        if (reloaded)
        {
            ProfilerMarkerScope sample(s_AwakeFromLoadThreadedMarker);
            object.AwakeFromLoadThreaded();
        }
        m_ActiveNameSpaceForLoading = -1;
        if (reloaded)
        {
            AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(object, kDidLoadFromDisk);
        }
        else
        {
            ReadObjectFromVector(object, previous, kNoTransferInstructionFlags);
            const core::string path = PathIDToPathNameInternal(identifier.serializedFileIndex, true);
            ErrorStringMsg("The object %lld of '%s' could not be read; it keeps its state from before the reload.",
                           (long long)identifier.localIdentifierInFile, path.c_str());
        }
        LoadAndIntegrateAllPreallocatedObjects(kMutexLock);
    }
    Unlock(kMutexLock);
    profiler_end(&s_ReadObjectMarker);
    return reloaded;
}
