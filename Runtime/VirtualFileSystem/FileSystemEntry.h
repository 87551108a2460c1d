#pragma once
// A path bound to the handler that owns it: what callers keep to ask about, create, delete, lock,
// copy or move a file or folder. Every operation on an unbound entry fails (false, 0) without a
// message; failures of bound entries leave the handler's error in m_lastError.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"

class FileAccessor;

class FileSystemEntry : public FileEntryData
{
public:
    FileSystemEntry() = default;
    explicit FileSystemEntry(core::string_ref path);
    explicit FileSystemEntry(const FileEntryData& data) : FileEntryData(data) {}
    // Bound to the given handler without asking the file system which one claims the path.
    FileSystemEntry(core::string_ref path, FileSystemHandler& handler);

    // Releases the current binding, stores the path with every '\' turned into '/' and binds it to
    // the handler that claims it. A path the entry cannot hold whole (longer than
    // kMaxEntryPathLength, or with a NUL inside) is logged and left unbound: a shortened path would
    // name another file.
    void Set(core::string_ref path);

    const char* Path() const { return m_path; }

    bool Exists() const;
    bool IsDir() const;
    bool IsFile() const;
    bool FolderExists() const { return IsDir() && Exists(); }
    bool IsReadOnly() const;
    bool SetReadOnly(bool readOnly);
    // A default DateTime when unbound or unknown.
    DateTime LastModified() const;
    // The entry of the folder holding this one.
    bool Parent(FileSystemEntry* parent) const;
    // Where the entry's bytes live in the local file system.
    bool ToLocal(core::string& localPath, VFS::FileSize& offset, VFS::FileSize& size) const;
    bool CreateAsDir();
    bool CreateAsFile();
    bool Delete(bool recursive);
    // From the I/O handler: 0 when unbound or unknown.
    VFS::FileSize Size() const;
    bool SetFlags(uint32_t mask, uint32_t flags);
    bool IsLocked() const;
    // kExclusive opens the entry and holds the lock in it until kNoLock releases and closes it. A
    // given accessor then reads and writes through the locked file; it may be used only until the
    // lock is released, and its Close leaves the file to the lock.
    bool Lock(FileLockMode mode, FileAccessor* accessor = nullptr);

    // Copies a file or a directory tree to the destination, through the shared handler's own copy
    // when both entries belong to one, by streaming otherwise.
    bool CopyTo(FileSystemEntry& destination, FileSystemCopyMoveFlags flags);
    // Moves atomically when the handler can, otherwise by copying and deleting the source. With
    // kFileSystemCopyMoveBackupDestination an existing destination is kept aside (at its path with
    // ".bak" appended) until the move succeeded and restored when it failed; when something already
    // occupies that path, the move is refused with a logged error.
    bool Move(FileSystemEntry& destination, FileSystemCopyMoveFlags flags);
    bool MoveByCopying(FileSystemEntry& destination, FileSystemCopyMoveFlags flags);

private:
    // Stores the path with '/' separators; a path that does not fit whole is logged and refused.
    bool StorePath(core::string_ref path);
    bool IsBound() const { return m_handler != nullptr; }
    bool SharesHandlersWith(const FileEntryData& other) const
    {
        return m_handler == other.m_handler && m_ioHandler == other.m_ioHandler;
    }
    // The owner's atomic move, or kFileSystemErrorCrossDevice when the entries belong to different
    // handlers.
    bool AtomicMoveTo(FileSystemEntry& destination);
    bool StreamTo(FileSystemEntry& destination);
};
