#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
std::atomic<AssetBundleFileSystem*> s_Instance{nullptr};

void DestroyInstance(void*)
{
    AssetBundleFileSystem* instance = s_Instance.exchange(nullptr, std::memory_order_acq_rel);
    OXLEN_DELETE(instance, kMemFile);
}

RegisterRuntimeInitializeAndCleanup s_InstanceCleanup(nullptr, &DestroyInstance);
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    AssetBundleFileSystem* instance = s_Instance.load(std::memory_order_acquire);
    if (instance != nullptr)
        return instance;
    const IAssetBundle* assetBundle = GetIAssetBundle();
    if (assetBundle == nullptr)
        return nullptr;
    AssetBundleFileSystem* created =
        OXLEN_NEW_AUTOLABEL(AssetBundleFileSystem, kMemFile, "File System", "AssetBundleFileSystem", kMemFile,
                            assetBundle->GetAssetBundleRootPath());
    // A thread that lost the race takes the winner's instance.
    if (!s_Instance.compare_exchange_strong(instance, created, std::memory_order_acq_rel))
    {
        OXLEN_DELETE(created, kMemFile);
        return instance;
    }
    return created;
}

AssetBundleFileSystem::AssetBundleFileSystem(const MemLabelId& label, const char* rootPath)
    : m_ArchiveFileSystem(OXLEN_NEW(ArchiveFileSystem, label)(label, rootPath)), m_RootPath(rootPath, kMemString),
      m_MountedInGlobalFileSystem(false), m_Label(label)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    if (m_MountedInGlobalFileSystem)
        GetFileSystem().UnmountHandler(this);
    OXLEN_DELETE(m_ArchiveFileSystem, m_Label);
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    MountToGlobalFileSystem();
    const bool mounted = m_ArchiveFileSystem->MountArchive(reader);
    if (!mounted)
        TryUnmountFromGlobalFileSystem();
    return mounted;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    m_ArchiveFileSystem->UnmountArchive(reader);
    TryUnmountFromGlobalFileSystem();
}

void AssetBundleFileSystem::MountToGlobalFileSystem()
{
    if (m_MountedInGlobalFileSystem)
        return;
    GetFileSystem().MountHandler(this);
    m_MountedInGlobalFileSystem = true;
}

void AssetBundleFileSystem::TryUnmountFromGlobalFileSystem()
{
    if (!m_MountedInGlobalFileSystem || m_ArchiveFileSystem->HasMountedArchives())
        return;
    GetFileSystem().UnmountHandler(this);
    m_MountedInGlobalFileSystem = false;
}

bool AssetBundleFileSystem::Open(FileEntryData&, FilePermission, FileAutoBehavior)
{
    return false;
}

bool AssetBundleFileSystem::Read(FileEntryData&, VFS::FileSize, uint64_t, void*, uint64_t* bytesRead, FileReadFlags)
{
    *bytesRead = 0;
    return false;
}

bool AssetBundleFileSystem::Read(FileEntryData&, uint64_t, void*, uint64_t* bytesRead, FileReadFlags)
{
    *bytesRead = 0;
    return false;
}

bool AssetBundleFileSystem::Write(FileEntryData&, VFS::FileSize, uint64_t, const void*, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return false;
}

bool AssetBundleFileSystem::Write(FileEntryData&, uint64_t, const void*, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return false;
}

bool AssetBundleFileSystem::Close(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::Seek(FileEntryData&, VFS::FileOffset, FileOrigin)
{
    return false;
}

VFS::FileSize AssetBundleFileSystem::Position(const FileEntryData&)
{
    return 0;
}

bool AssetBundleFileSystem::SetLength(FileEntryData&, VFS::FileSize)
{
    return false;
}

VFS::FileSize AssetBundleFileSystem::Size(const FileEntryData&)
{
    return 0;
}

bool AssetBundleFileSystem::CanHandle(core::string_ref path) const
{
    return path.starts_with(core::string_ref(m_RootPath));
}

core::string AssetBundleFileSystem::ToAbsolute(core::string_ref path)
{
    if (IsAbsoluteFilePath(path))
        return core::string(path, kMemTempAlloc);
    return AppendPathName(m_RootPath, path);
}

bool AssetBundleFileSystem::IsAbsoluteFilePath(core::string_ref path)
{
    return CanHandle(path);
}

void AssetBundleFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    m_ArchiveFileSystem->InitializeFileEntry(entry);
}

void AssetBundleFileSystem::DestroyFileEntry(FileEntryData&) {}

const char* AssetBundleFileSystem::Name() const
{
    return "ArchiveRedirect";
}

bool AssetBundleFileSystem::IsDir(const FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::IsFile(const FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::CreateAsDir(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::Delete(FileEntryData&, bool)
{
    return false;
}

bool AssetBundleFileSystem::ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                                    VFS::FileSize& size)
{
    return m_ArchiveFileSystem->ToLocal(entry, localPath, offset, size);
}

bool AssetBundleFileSystem::Enumerate(const char*, dynamic_block_array<FileEntryInfo, 32>*, bool, void**,
                                      FileEnumerationFlag)
{
    return false;
}

bool AssetBundleFileSystem::Exists(const FileEntryData&)
{
    return false;
}
