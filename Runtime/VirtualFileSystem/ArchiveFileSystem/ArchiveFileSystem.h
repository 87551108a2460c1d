#pragma once
// A handler that serves the nodes of mounted archive containers as read-only files, under its mount
// point or under the folder an archive was mounted from. Each node appears under the key of its
// reader's mount prefix and its path; when two archives hold one key, the newest mounted one
// serves it, and unmounting it gives the key back to the newest remaining one.
//
// One mutex guards the mounted readers and the keys; reads of open files run outside it, on the
// readers, which guard themselves, and so do the calls that open or close a reader's file, which
// may come back into this handler. Any thread may use the handler.
#include "Runtime/Core/Containers/FlatMap.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveStorageReader;

class ArchiveFileSystem final : public FileSystemHandler
{
public:
    // The mount point is kept without a trailing '/'.
    ArchiveFileSystem(const MemLabelId& label, const char* mountPoint);
    // Releases the readers it mounted by path.
    ~ArchiveFileSystem() override;
    ArchiveFileSystem(const ArchiveFileSystem&) = delete;
    ArchiveFileSystem& operator=(const ArchiveFileSystem&) = delete;

    // Opens the archive file and mounts it, its nodes under the prefix; the handler owns the
    // reader. False when the archive cannot be read (the reader logs why) or the path is mounted.
    bool MountArchive(const char* archivePath, const char* prefix);
    // An initialised reader that its caller keeps, and unmounts before releasing it.
    bool MountArchive(ArchiveStorageReader* reader);
    bool UnmountArchive(ArchiveStorageReader* reader);
    bool HasMountedArchives() const;

    // Reading only.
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
    // Of an unopened entry: the node's size.
    VFS::FileSize Size(const FileEntryData& entry) override;

    // The path begins with the mount point or with the folder of a mounted archive.
    bool CanHandle(core::string_ref path) const override;
    core::string ToAbsolute(core::string_ref path) override;
    bool IsAbsoluteFilePath(core::string_ref path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override;
    bool Parent(const FileEntryData& entry, core::string& parent) override;
    // The whole path: node names are keys, not file names.
    const char* Filename(const FileEntryData& entry) override;
    bool IsDir(const FileEntryData& entry) override;
    bool IsFile(const FileEntryData& entry) override;
    // Archives change nothing and report no such attributes; these answer false without an error.
    bool IsHidden(const FileEntryData& entry) override;
    bool IsSymLink(const FileEntryData& entry) override;
    DateTime LastModified(const FileEntryData& entry) override;
    bool IsLocked(const FileEntryData& entry) override;
    bool HasFastHash(const FileEntryData& entry, Hash128& hash) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool MoveToTrash(FileEntryData& entry) override;
    bool Target(const FileEntryData& entry, FileSystemEntry& target) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& from, FileEntryData& to) override;
    bool MakeLocal(FileEntryData& entry, bool force) override;
    bool Touch(FileEntryData& entry) override;
    // A node stored raw in an archive on the local disk: the archive's path and the node's span.
    bool ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                 VFS::FileSize& size) override;
    // The keys below a key that is an item (all of them for the root), in key order.
    bool Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void** cookie,
                   FileEnumerationFlag flags) override;
    bool Exists(const FileEntryData& entry) override;

private:
    struct ArchiveItem
    {
        ArchiveStorageReader* reader;
        const ArchiveStorageHeader::Node* node;
    };
    typedef core::flat_map<core::string, ArchiveItem> ItemMap;

    // The path without the mount point or the folder of the first reader that begins it, and one
    // leading '/'. Under the mutex.
    core::string_ref GetLocalPath(core::string_ref path) const;
    const ArchiveItem* FindItemByPath(core::string_ref path) const;
    bool BeginsWithMountedPath(core::string_ref path) const;
    void AddStorage(ArchiveStorageReader* reader);
    void RemoveStorage(ArchiveStorageReader* reader);

    MemLabelId m_Label;
    core::string m_MountPoint;
    // In mount order.
    dynamic_array<ArchiveStorageReader*> m_Readers;
    // Each holds one reference of its reader.
    core::hash_map<core::string, ArchiveStorageReader*> m_ReadersByPath;
    mutable Mutex m_Mutex;
    ItemMap m_Items;
};
