#pragma once
// The one handler of the asset-bundle namespace (the asset-bundle module's root path, "archive:/").
// The archives of loaded bundles are mounted in an archive file system it owns, and every entry
// bound to it is handed on to that archive file system, which serves it from then on. It is mounted
// in the virtual file system while it holds at least one archive.
//
// Bundle loading serialises AddArchive and RemoveArchive, so the mounted flag has no lock; the
// archive file system guards its own list of archives.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem final : public FileSystemHandler
{
public:
    AssetBundleFileSystem(const MemLabelId& label, const char* rootPath);
    // Unmounts itself first, so that the file system keeps no pointer to it.
    ~AssetBundleFileSystem() override;
    AssetBundleFileSystem(const AssetBundleFileSystem&) = delete;
    AssetBundleFileSystem& operator=(const AssetBundleFileSystem&) = delete;

    // Mounts the bundle's archive (and this handler, when it is the first archive); the caller keeps
    // the reader and removes it before releasing it.
    bool AddArchive(ArchiveStorageReader* reader);
    // Unmounts this handler with the last archive.
    void RemoveArchive(ArchiveStorageReader* reader);
    // Mounts this handler in the virtual file system unless it is mounted.
    void MountToGlobalFileSystem();
    // Unmounts it, once no archive is left.
    void TryUnmountFromGlobalFileSystem();

    // The handler's own I/O and queries fail: an entry bound to it is bound to the archive file
    // system at once.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
              FileReadFlags flags) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags) override;
    bool Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin) override;
    VFS::FileSize Position(const FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, VFS::FileSize length) override;
    VFS::FileSize Size(const FileEntryData& entry) override;

    // The path begins with the root path (bytes, letter case counts).
    bool CanHandle(core::string_ref path) const override;
    // Paths below the root stay; others are joined to it.
    core::string ToAbsolute(core::string_ref path) override;
    bool IsAbsoluteFilePath(core::string_ref path) override;
    // Binds the entry to the archive file system.
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override;
    bool IsDir(const FileEntryData& entry) override;
    bool IsFile(const FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                 VFS::FileSize& size) override;
    bool Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void** cookie,
                   FileEnumerationFlag flags) override;
    bool Exists(const FileEntryData& entry) override;

private:
    ArchiveFileSystem* m_ArchiveFileSystem;
    core::string m_RootPath;
    bool m_MountedInGlobalFileSystem;
    MemLabelId m_Label;
};

// The process's instance, created on first use under the asset-bundle module's root path; null
// while that module is absent. Any thread may ask; the instance lives until engine clean-up.
AssetBundleFileSystem* GetAssetBundleFileSystem();
