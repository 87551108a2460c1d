#pragma once
// Archive containers mounted by scripts: a script names an archive file, a content namespace and a
// mount name and gets a handle at once; a job opens the archive and mounts it in the one archive
// file system at "ns:/", so that its nodes are reached at "ns:/<namespace>/<mount name>/<node>".
// Mount and unmount jobs are chained, each after the one scheduled before it, so they run one at a
// time in the order they were asked for.
//
// The table of mounts and the handle counter belong to the main thread; a job touches only its own
// record and the archive file system, which guards itself. A script waits for the mount's fence
// before it reads the status.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/DynamicArray.h"

class ArchiveFileSystem;
class ArchiveStorageReader;
class FileSystemHandler;

enum ManagedArchiveStatus : uint32_t
{
    kArchiveMounting = 0,
    kArchiveMounted = 1,
    kArchiveFailed = 2,
};

// One node as scripts see it.
struct ArchiveFileInfo
{
    core::string fileName;
    uint64_t fileSize;
};

class ManagedArchiveSystem
{
public:
    struct ManagedArchive;

    explicit ManagedArchiveSystem(const MemLabelId& label);
    // Waits for the last job, unmounts the archive file system and drops every record.
    ~ManagedArchiveSystem();
    ManagedArchiveSystem(const ManagedArchiveSystem&) = delete;
    ManagedArchiveSystem& operator=(const ManagedArchiveSystem&) = delete;

    // The archive file system at "ns:/", made and mounted on first use.
    FileSystemHandler* GetArchiveFileSystem();

    // Main thread, as every call below. Handles start at 2.
    uint64_t MountAsync(uint64_t namespaceId, const core::string& archivePath, const core::string& mountName);

    // The queries expect a handle that Archive_IsValid accepts.
    bool Archive_IsValid(uint64_t handle) const;
    ManagedArchiveStatus Archive_GetStatus(uint64_t handle) const;
    JobFence Archive_GetJobHandle(uint64_t handle) const;
    core::string Archive_GetMountPath(uint64_t handle) const;
    // These three log "Archive not loaded" and answer 0, false, nothing while not mounted.
    uint32_t Archive_GetCompression(uint64_t handle) const;
    bool Archive_IsStreamed(uint64_t handle) const;
    dynamic_array<ArchiveFileInfo> Archive_GetFileInfo(uint64_t handle) const;
    // Removes the record at once; the archive is unmounted by a job, whose fence comes back (an
    // empty one for a failed mount, dropped at once).
    JobFence Archive_UnmountAsync(uint64_t handle);
    dynamic_array<uint64_t> GetMountedArchives(uint64_t namespaceId) const;

private:
    static void MountJob(void* archive);
    static void UnmountJob(void* archive);
    const ManagedArchive* Find(uint64_t handle) const;
    // The reader of a mounted archive; logs and gives null otherwise.
    const ArchiveStorageReader* LoadedReader(uint64_t handle) const;
    void DeleteArchive(ManagedArchive* archive);

    MemLabelId m_Label;
    ArchiveFileSystem* m_ArchiveFileSystem = nullptr;
    core::hash_map<uint64_t, ManagedArchive*> m_Archives;
    uint64_t m_LastHandle = 1;
    JobFence m_LastJob;
};

// The engine's instance lives from the engine's start-up without graphics to its clean-up.
void InitializedManagedArchiveSystem();
void ShutdownManagedArchiveSystem();
// Null outside that span.
ManagedArchiveSystem* GetManagedArchiveSystem();
