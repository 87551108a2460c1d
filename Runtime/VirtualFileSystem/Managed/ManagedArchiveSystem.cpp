#include "Runtime/VirtualFileSystem/Managed/ManagedArchiveSystem.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ContentNamespace.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

struct ManagedArchiveSystem::ManagedArchive
{
    uint64_t handle;
    core::string mountPrefix;
    core::string archivePath;
    ManagedArchiveSystem* system;
    JobFence job;
    // Written by the mount job (after the reader), read on the main thread.
    std::atomic<ManagedArchiveStatus> status;
    // Owned: one reference, from the mount job on.
    ArchiveStorageReader* reader;
    uint64_t namespaceId;
};

namespace
{
ManagedArchiveSystem* s_ManagedArchiveSystem = nullptr;
constexpr char kMountPoint[] = "ns:/";
} // namespace

ManagedArchiveSystem::ManagedArchiveSystem(const MemLabelId& label) : m_Label(label), m_Archives(kMemHashMap) {}

ManagedArchiveSystem::~ManagedArchiveSystem()
{
    CompleteFenceInternal(m_LastJob);
    for (auto& entry : m_Archives)
    {
        if (entry.second->reader != nullptr)
            m_ArchiveFileSystem->UnmountArchive(entry.second->reader);
        DeleteArchive(entry.second);
    }
    m_Archives.clear();
    if (m_ArchiveFileSystem != nullptr)
    {
        GetFileSystem().UnmountHandler(m_ArchiveFileSystem);
        OXLEN_DELETE(m_ArchiveFileSystem, m_Label);
    }
}

FileSystemHandler* ManagedArchiveSystem::GetArchiveFileSystem()
{
    if (m_ArchiveFileSystem == nullptr)
    {
        m_ArchiveFileSystem =
            OXLEN_NEW_AUTOLABEL(ArchiveFileSystem, m_Label, "File System", "Archive File System", m_Label, kMountPoint);
        GetFileSystem().MountHandler(m_ArchiveFileSystem);
    }
    return m_ArchiveFileSystem;
}

uint64_t ManagedArchiveSystem::MountAsync(uint64_t namespaceId, const core::string& archivePath,
                                          const core::string& mountName)
{
    GetArchiveFileSystem();
    ManagedArchive* archive = OXLEN_NEW(ManagedArchive, m_Label)();
    const ContentNamespaceManager* namespaces = GetContentNamespaceManager();
    const core::string namespaceName =
        namespaces != nullptr ? namespaces->GetNamespaceName(namespaceId) : core::string();
    archive->mountPrefix = mountName.empty() ? Format("%s/", namespaceName.c_str())
                                             : Format("%s/%s/", namespaceName.c_str(), mountName.c_str());
    archive->archivePath = archivePath;
    archive->system = this;
    archive->handle = ++m_LastHandle;
    archive->status.store(kArchiveMounting);
    archive->reader = nullptr;
    archive->namespaceId = namespaceId;
    m_Archives.insert(archive->handle, archive);

    ScheduleJobDependsInternal(archive->job, &MountJob, archive, m_LastJob);
    m_LastJob = archive->job;
    return archive->handle;
}

void ManagedArchiveSystem::MountJob(void* data)
{
    ManagedArchive* archive = static_cast<ManagedArchive*>(data);
    if (!IsFileCreated(archive->archivePath))
    {
        ErrorStringMsg("Trying to mount archive '%s' which does not exist.", archive->archivePath.c_str());
        archive->status.store(kArchiveFailed, std::memory_order_release);
        return;
    }
    ManagedArchiveSystem& system = *archive->system;
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, system.m_Label)(system.m_Label);
    if (reader->Initialize(archive->archivePath, 0) != 0)
    {
        ErrorStringMsg("Failed to initialize archive storage for archive '%s'", archive->archivePath.c_str());
        reader->Release();
        archive->status.store(kArchiveFailed, std::memory_order_release);
        return;
    }
    reader->SetMountPrefix(archive->mountPrefix);
    reader->SetMountDirectory(archive->mountPrefix);
    system.m_ArchiveFileSystem->MountArchive(reader);
    reader->MakeStorageUnused();
    archive->reader = reader;
    archive->status.store(kArchiveMounted, std::memory_order_release);
}

JobFence ManagedArchiveSystem::Archive_UnmountAsync(uint64_t handle)
{
    auto found = m_Archives.find(handle);
    if (found == m_Archives.end())
        return JobFence();
    ManagedArchive* archive = found->second;
    m_Archives.erase(found);
    // A mount that has not run yet may still fail: only a failure already seen is dropped at once.
    if (IsFenceDone(archive->job) && archive->status.load(std::memory_order_acquire) == kArchiveFailed)
    {
        DeleteArchive(archive);
        return JobFence();
    }
    JobFence unmount;
    ScheduleJobDependsInternal(unmount, &UnmountJob, archive, m_LastJob);
    m_LastJob = unmount;
    return unmount;
}

void ManagedArchiveSystem::UnmountJob(void* data)
{
    ManagedArchive* archive = static_cast<ManagedArchive*>(data);
    if (archive->reader != nullptr)
        archive->system->m_ArchiveFileSystem->UnmountArchive(archive->reader);
    archive->system->DeleteArchive(archive);
}

void ManagedArchiveSystem::DeleteArchive(ManagedArchive* archive)
{
    if (archive->reader != nullptr)
        archive->reader->Release();
    OXLEN_DELETE(archive, m_Label);
}

const ManagedArchiveSystem::ManagedArchive* ManagedArchiveSystem::Find(uint64_t handle) const
{
    auto found = m_Archives.find(handle);
    return found != m_Archives.end() ? found->second : nullptr;
}

bool ManagedArchiveSystem::Archive_IsValid(uint64_t handle) const
{
    return Find(handle) != nullptr;
}

ManagedArchiveStatus ManagedArchiveSystem::Archive_GetStatus(uint64_t handle) const
{
    const ManagedArchive* archive = Find(handle);
    return archive != nullptr ? archive->status.load(std::memory_order_acquire) : kArchiveFailed;
}

JobFence ManagedArchiveSystem::Archive_GetJobHandle(uint64_t handle) const
{
    const ManagedArchive* archive = Find(handle);
    return archive != nullptr ? archive->job : JobFence();
}

core::string ManagedArchiveSystem::Archive_GetMountPath(uint64_t handle) const
{
    const ManagedArchive* archive = Find(handle);
    return archive != nullptr ? Format("%s%s", kMountPoint, archive->mountPrefix.c_str()) : core::string();
}

const ArchiveStorageReader* ManagedArchiveSystem::LoadedReader(uint64_t handle) const
{
    const ManagedArchive* archive = Find(handle);
    if (archive == nullptr)
        return nullptr;
    if (archive->status.load(std::memory_order_acquire) != kArchiveMounted)
    {
        ErrorStringMsg("Archive not loaded '%s'.", archive->archivePath.c_str());
        return nullptr;
    }
    return archive->reader;
}

uint32_t ManagedArchiveSystem::Archive_GetCompression(uint64_t handle) const
{
    const ArchiveStorageReader* reader = LoadedReader(handle);
    if (reader == nullptr)
        return 0;
    for (const ArchiveStorageHeader::StorageBlock& block : reader->GetBlocksInfo().blocks)
    {
        const uint32_t type = block.flags & ArchiveStorageHeader::kBlockCompressionMask;
        if (type != 0)
            return type;
    }
    return 0;
}

bool ManagedArchiveSystem::Archive_IsStreamed(uint64_t handle) const
{
    const ArchiveStorageReader* reader = LoadedReader(handle);
    return reader != nullptr && reader->HasStreamBlocks();
}

dynamic_array<ArchiveFileInfo> ManagedArchiveSystem::Archive_GetFileInfo(uint64_t handle) const
{
    dynamic_array<ArchiveFileInfo> files(kMemTempAlloc);
    const ArchiveStorageReader* reader = LoadedReader(handle);
    if (reader == nullptr)
        return files;
    for (const ArchiveStorageHeader::Node& node : reader->GetDirectory().nodes)
        files.push_back(ArchiveFileInfo{node.path, node.size});
    return files;
}

dynamic_array<uint64_t> ManagedArchiveSystem::GetMountedArchives(uint64_t namespaceId) const
{
    dynamic_array<uint64_t> handles(kMemTempAlloc);
    for (const auto& entry : m_Archives)
    {
        if (entry.second->namespaceId == namespaceId)
            handles.push_back(entry.first);
    }
    return handles;
}

void InitializedManagedArchiveSystem()
{
    if (s_ManagedArchiveSystem == nullptr)
        s_ManagedArchiveSystem =
            OXLEN_NEW_AUTOLABEL(ManagedArchiveSystem, kMemFile, "File System", "Managed Archive File System", kMemFile);
}

void ShutdownManagedArchiveSystem()
{
    OXLEN_DELETE(s_ManagedArchiveSystem, kMemFile);
}

ManagedArchiveSystem* GetManagedArchiveSystem()
{
    return s_ManagedArchiveSystem;
}
