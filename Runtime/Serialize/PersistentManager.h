#pragma once
// PersistentManager: the one owner of what ties engine objects to serialized files. Each known file
// path has a file index (the global serialized-file index of the Remapper) and a stream slot that
// holds the open SerializedFile once the file is needed; the Remapper maps instance ids to file
// objects, and per slot two name-space tables translate the file's local file indices into global
// ones and back. Objects are read on the loading thread into the threaded activation queue and
// integrated (registered and awoken) on the main thread.
//
// Two recursive mutexes: the loading mutex guards paths, streams, name spaces, the Remapper and
// every read; the integration mutex guards the activation queue. When both are held the loading
// mutex is taken first and released last. Operations taking LockFlags are told which of them the
// caller holds already; they take what is missing and release only what they took.
//
// The concrete manager is PathNamePersistentManager (PathNamePersistentManager.h).
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/FlatMap.h"
#include "Runtime/Core/Containers/FlatSet.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class AwakeFromLoadQueue;
class CacheReaderBase;
class Object;
class Remapper;
class SerializedFile;
class TimeSliceAwakeFromLoadQueue;
class TypeTree;
struct FileIdentifier;
struct LoadProgress;
namespace Oxlen
{
class Type;
}
namespace profiling
{
struct Marker;
}

// How InsertFileIdentifierInternal treats an unknown file: bit 0 creates its file index.
enum FileIdentifierInsertMode : int
{
    kFileIdentifierInsertNone = 0,
    kFileIdentifierInsertCreate = 1,
    // The mode of external references: created, and subject to the path remap when opened.
    kFileIdentifierInsertExternal = 3,
};

class PersistentManager
{
public:
    enum LockFlags : int
    {
        kLockFlagNone = 0,
        kMutexLock = 1,
        kIntegrationMutexLock = 2,
    };

    enum LoadFlags : int
    {
        kLoadFlagNone = 0,
        // Scene files: the objects take a preallocated id range and are read as not persistent.
        kLoadFlagPreallocateIDs = 1,
        // Every reference read creates its (empty) target in the activation queue.
        kLoadFlagPreallocateReferencedObjects = 2,
    };

    enum UnpersistMode : int
    {
        kDontDestroyFromFile = 0,
        kDestroyFromFile = 1,
    };

    struct StreamNameSpace
    {
        // The open file; the slot holds one reference.
        SerializedFile* stream = nullptr;
        // Local identifiers of objects destroyed while the file stays on disk; null when none.
        dynamic_array<long long>* destroyedObjects = nullptr;
    };

    // A loaded object waiting for integration.
    struct ThreadedAwakeData
    {
        // The id and the flags share the first eight bytes: a file's worth of entries is one table.
        int32_t instanceID;
        bool didSafeLoad;
        // Read, and AwakeFromLoadThreaded has run.
        bool completed;
        // False for an object that was only preallocated.
        bool readStarted;
        // Its data ran past its bytes: never completed, integration destroys it instead.
        bool readFailed;
        const TypeTree* oldType;
        // Owned by the queue until integration.
        Object* object;
    };

    // Makes the cache reader of a file opened from memory or a cache.
    typedef CacheReaderBase* (*CacheReaderFactory)(const MemLabelId& label, int root, const core::string& realPath);

    // Takes the locks of the flags for a scope, through Lock and Unlock.
    class AutoLock
    {
    public:
        AutoLock(PersistentManager& manager, int lockFlags) : m_Manager(manager), m_Flags(lockFlags)
        {
            m_Manager.Lock(m_Flags);
        }
        ~AutoLock() { m_Manager.Unlock(m_Flags); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        PersistentManager& m_Manager;
        int m_Flags;
    };

    explicit PersistentManager(const MemLabelId& label);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    virtual bool IsGUIDPersistentManagerV2() const { return false; }
    virtual int InsertFileIdentifierInternal(const FileIdentifier& identifier, FileIdentifierInsertMode mode) = 0;
    // The file index of the path, -1 when unknown and not created.
    virtual int InsertPathNameInternal(core::string_ref path, bool create) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int pathID) const = 0;
    virtual core::string PathIDToPathNameInternal(int pathID, bool) const = 0;

    // Locks
    void Lock(int lockFlags, profiling::Marker* marker = nullptr);
    void Unlock(int lockFlags);
    // Never waits: the main thread's time-sliced integration skips a frame instead.
    bool TryLockIntegrationMutex();

    // Paths
    // A non-empty target is kept unless the path (in any letter case) has one; empty removes it.
    void SetPathRemap(core::string_ref path, core::string_ref target);
    core::string RemapToAbsolutePath(core::string_ref path);
    static core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension);

    // Streams. The Internal forms expect the loading mutex held; they open the file on first need.
    StreamNameSpace* GetStreamNameSpaceInternal(int pathID);
    StreamNameSpace* GetStreamNameSpaceInternal(core::string_ref path);
    SerializedFile* GetSerializedFile(int pathID, int lockFlags = kLockFlagNone);
    SerializedFile* GetSerializedFile(core::string_ref path, int lockFlags = kLockFlagNone);
    // Opens the file that starts at `offset` of realPath as if it were stored at `path` (asset
    // bundles). False when the path's slot is open already (logged) or the file cannot be opened.
    bool LoadFileStream(core::string_ref path, const core::string& realPath, TransferInstructionFlags flags,
                        VFS::FileSize offset, VFS::FileSize size, CacheReaderFactory readerFactory = nullptr);
    bool IsStreamLoaded(core::string_ref path);
    bool HasMemoryOrCachedSerializedFile(const core::string& path);
    void UnloadStream(core::string_ref path, bool dropDestroyedObjects);
    void UnloadStreams();
    void UnloadNonDirtyStreams();

    // Instance ids and file-local identifiers
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier);
    int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    // A reference read from the file `fileIndex` (-1: the file being read now).
    void LocalSerializedObjectIdentifierToInstanceID(int fileIndex, const LocalSerializedObjectIdentifier& local,
                                                     int32_t& instanceID, int lockFlags);
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& local, int32_t& instanceID,
                                                     int lockFlags);
    // A reference as the file being written stores it; {0, 0} for ids of no file object.
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& local);
    LocalSerializedObjectIdentifier GlobalToLocalSerializedFileIndex(const SerializedObjectIdentifier& identifier);

    // Queries
    int32_t GetInstanceIDFromPathAndFileID(core::string_ref path, long long fileID);
    const Oxlen::Type* GetTypeFromPathAndFileID(core::string_ref path, long long fileID);
    const Oxlen::Type* GetSerializedType(int32_t instanceID);
    void GetSerializedTypeAndIdentifier(int32_t instanceID, const Oxlen::Type*& type,
                                        SerializedObjectIdentifier& identifier, int lockFlags);
    void GetSerializedTypes(const dynamic_array<int32_t>& instanceIDs, dynamic_array<const Oxlen::Type*>& types);
    void GetSerializedTypesAndIdentifiers(const dynamic_array<int32_t>& instanceIDs,
                                          dynamic_array<const Oxlen::Type*>& types,
                                          dynamic_array<SerializedObjectIdentifier>& identifiers);
    // The file's producible objects less the destroyed ones, in object-table order.
    void GetAllFileIDs(core::string_ref path, dynamic_array<long long>& fileIDs);
    void GetAllFileIDsAndTypesFromPath(const core::string& path, dynamic_array<long long>& fileIDs,
                                       dynamic_array<const Oxlen::Type*>& types);
    void GetInstanceIDsAtPath(core::string_ref path, core::flat_set<int32_t>* instanceIDs);
    void GetLoadedInstanceIDsAtPath(core::string_ref path, core::flat_set<int32_t>* instanceIDs);
    bool IsObjectAvailable(int32_t instanceID);
    core::string GetPathName(int32_t instanceID);
    bool RemoveObjectsFromPath(core::string_ref path);

    // Objects leaving their file
    void DestroyFromFile(int32_t instanceID);
    void MakeObjectUnpersistent(int32_t instanceID, UnpersistMode mode);
    void RemovePersistentObjectFromMappingStep1(Object* object);
    static void RemovePersistentObjectFromMappingStep2(Object* object);

    // Loading thread (PersistentManagerLoading.cpp)
    // 0 when the file was opened and read, 1 when it could not be opened (or its ids do not fit a
    // preallocated range, logged). count -1: every object (fileIDs and instanceIDs null then).
    int LoadFileCompletelyThreaded(core::string_ref path, long long* fileIDs, int32_t* instanceIDs, int count,
                                   int loadFlags, LoadProgress& progress, int lockFlags);
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress, bool sortByFile,
                             int lockFlags, bool preallocateReferenced = false);
    Object* ReadObjectThreaded(int32_t instanceID, int lockFlags);
    // Null too when the read failed (logged): the object is then dropped at integration.
    Object* ReadAndActivateObjectThreaded(int32_t instanceID, const SerializedObjectIdentifier& identifier,
                                          SerializedFile* file, bool isPersistent, bool, int lockFlags);
    Object* PreallocateObjectThreaded(int32_t instanceID, int lockFlags);
    void LoadRemainingPreallocatedObjects(int lockFlags);
    // Replaces by 0 every id that is queued or alive.
    void CheckInstanceIDsLoaded(int32_t* instanceIDs, int count, int lockFlags);
    void ExtractAwakeFromLoadQueue(const int32_t* instanceIDs, size_t count, AwakeFromLoadQueue& queue, int lockFlags);
    // The queued objects' ids onto the queue's ring in awake order; the entries stay queued.
    void ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& queue, int lockFlags);

    // Main thread
    Object* ReadObject(int32_t instanceID, AwakeFromLoadMode = kDidLoadFromDisk);
    int LoadFileCompletely(core::string_ref path);
    void LoadObjects(const int32_t* instanceIDs, int count, bool sortByFile = true);
    void IntegrateAllThreadedObjects();
    // Every queued object into the awake queue; the activation queue is emptied.
    void ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue);
    void LoadAndIntegrateAllPreallocatedObjects(int lockFlags);
    // With the integration mutex held (TryLockIntegrationMutex): registers a completed object,
    // releases the mutex and awakes it.
    void IntegrateObjectAndUnlockIntegrationMutexInternal(int32_t instanceID);
    // False (logged) when the object is not in its file or its read fails; a failed read leaves
    // the object as it was before.
    bool ReloadFromDisk(Object& object);

    // Either thread
    Object* GetFromActivationQueue(int32_t instanceID, int lockFlags);
    Object* GetPartiallyLoadedObject(int32_t instanceID);
    // The caller holds the integration mutex.
    Object* RegisterPartiallyLoadedObjectInternal(int32_t instanceID);
    SerializedFile* GetSerializedFileIfObjectAvailable(int fileIndex, long long localID, int lockFlags);

    // For tests and diagnostics: the number of queued objects.
    size_t GetActivationQueueSize();

protected:
    // A new stream slot with its name-space tables; under the loading mutex.
    void AddStream();

    MemLabelId m_MemLabel;

private:
    typedef std::map<core::string, core::string, bool (*)(const core::string&, const core::string&),
                     stl_allocator<std::pair<const core::string, core::string>, kMemSerializationId>>
        PathRemap;
    typedef std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemSerializationId>> PathSet;

    // Takes the locks of `wanted` that `held` lacks; returns what it took.
    int LockMissing(int held, int wanted, profiling::Marker* marker = nullptr);
    void HandleThreadAccessRestrictions();
    // The slot of an index, or null for -1 and unknown indices.
    StreamNameSpace* GetSlot(int pathID);
    // Creates the open file of a slot; null (nothing stored) when it cannot be opened.
    SerializedFile* OpenSerializedFile(const core::string& absolute, const core::string& rootName,
                                       TransferInstructionFlags flags, bool withResourceImages, VFS::FileSize offset,
                                       VFS::FileSize size, CacheReaderBase* reader);
    void ReleaseSlot(int pathID, bool dropDestroyedObjects);
    void FillNameSpaceTables(int pathID);
    bool IsDestroyed(const StreamNameSpace& slot, long long localID) const;

    // Loading (PersistentManagerLoading.cpp)
    Object* ProduceObject(SerializedFile& file, const SerializedObjectIdentifier& identifier, int32_t instanceID,
                          ObjectCreationMode mode, int lockFlags);
    Object* CreateThreadActivationQueueEntry(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                             int32_t instanceID, bool readNow, int lockFlags);
    void PostReadActivationQueue(int32_t instanceID, const TypeTree* oldType, bool didSafeLoad, int lockFlags);

    // Objects whose read failed (PersistentManagerFailedReads.cpp). They stay queued, marked, until
    // the main thread takes them out of the queue and destroys them; until then readers of their
    // references still get them, and the unlinking clears the direct pointers other queued objects
    // hold to them, so that nothing points at them once they are gone. PPtrs keep their ids: a
    // later dereference reads the object again.
    void MarkReadFailed(int32_t instanceID, const SerializedObjectIdentifier& identifier, int lockFlags);
    // With the integration mutex held: unlinks the failed objects from every completed entry when a
    // failure, or a read handed one, completed since the last time.
    void UnlinkFailedReadsInternal();
    // With the integration mutex held: the failed object of the id out of the queue (null if none).
    Object* TakeFailedReadInternal(int32_t instanceID);
    bool HasFailedRead(int32_t instanceID);
    // Main thread, with the objects out of the queue and unlinked.
    static void DestroyFailedReads(const dynamic_array<Object*>& objects);
    // With the integration mutex held: the queue's objects into the awake queue and the failed ones
    // into `failed`, the activation queue emptied.
    void ExtractActivationQueueInternal(AwakeFromLoadQueue& queue, dynamic_array<Object*>& failed);
    // Gives the file's ids a preallocated range; false (logged, nothing reserved) when they do not fit.
    bool PreallocateFileIDs(int fileIndex, core::string_ref path, const long long* fileIDs, int32_t* instanceIDs,
                            int count);

    dynamic_array<StreamNameSpace> m_Streams;
    dynamic_array<core::flat_map<int, int>> m_GlobalToLocalNameSpace;
    dynamic_array<core::flat_map<int, int>> m_LocalToGlobalNameSpace;
    Remapper* m_Remapper;
    PathRemap m_PathRemap;
    int m_ActiveNameSpaceForLoading;
    int m_ActiveNameSpaceForWriting;
    PathSet m_MemoryLoadedOrCachedPaths;
    core::hash_map<int32_t, ThreadedAwakeData> m_ThreadedObjectActivationQueue;
    // Under the integration mutex: completed objects that may point at failed ones (failed reads,
    // and reads that were handed a failed object), not unlinked yet; and whether the read in
    // progress (reads hold the loading mutex: one at a time) was handed one.
    int m_FailedReadsToUnlink;
    bool m_ReadTookFailedObject;
    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryLoadedOrCachedPathsMutex;
    bool m_PreallocateReferencedObjects;
};

// The installed manager (PathNamePersistentManager.h); null before start-up and after clean-up.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
