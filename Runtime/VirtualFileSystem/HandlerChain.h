#pragma once
// A handler made of other handlers, asked from the last added to the first: the first member that
// succeeds answers. The file system uses it to serve the data folder from the player-data archive
// before the local files. The chain does not own its members, which must outlive it; it keeps no
// state of its own per entry, and an entry it opens belongs to the member that opened it.
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();

    // Makes the handler the only member.
    HandlerChain& First(FileSystemHandler* handler);
    // Adds a member, asked before those added earlier.
    HandlerChain& Then(FileSystemHandler* handler);

    // The member that opens the file rebinds the entry to itself.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    // An entry is only ever open in a member, so the chain itself reads, writes and seeks nothing.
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
    // Queries about a path are answered by the first member in which it exists.
    VFS::FileSize Size(const FileEntryData& entry) override;

    bool CanHandle(core::string_ref path) const override;
    // The first member's answer that differs from the path, else the path.
    core::string ToAbsolute(core::string_ref path) override;
    bool IsAbsoluteFilePath(core::string_ref path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override;
    bool Parent(const FileEntryData& entry, core::string& parent) override;
    const char* Filename(const FileEntryData& entry) override;
    bool IsDir(const FileEntryData& entry) override;
    bool IsFile(const FileEntryData& entry) override;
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
    bool AtomicMove(FileEntryData& from, FileEntryData& to) override;
    OxlenGUID GetAssetGUID(const FileEntryData& entry) override;
    bool MakeLocal(FileEntryData& entry, bool force) override;
    bool ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                 VFS::FileSize& size) override;
    // Every member lists into the same output; true when any member could list the path.
    bool Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void** cookie,
                   FileEnumerationFlag flags) override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(const FileEntryData& entry) override;

private:
    // True when some member, asked from the last to the first, answers true.
    template <typename Ask>
    bool AnyMember(Ask ask) const;
    // The answer of the member in which the entry exists, or `none`.
    template <typename Result>
    Result AskOwner(const FileEntryData& entry, Result (FileSystemHandler::*query)(const FileEntryData&),
                    Result none) const;

    dynamic_array<FileSystemHandler*> m_Handlers;
};
