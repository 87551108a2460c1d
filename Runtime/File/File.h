#pragma once
// An open file with a current position, over the virtual file system. A File owns the entry and the
// accessor it opened (both under the Resource label) and closes them when destroyed. It belongs to
// one thread at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class FileAccessor;
class FileSystemEntry;

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Makes the path absolute and opens it. With kRetryOnOpenFail a failed open is tried up to five
    // times, 0.2 s apart. A failed open leaves the file closed and invalid.
    bool Open(core::string_ref path, FilePermission permission, FileAutoBehavior behavior = kNormalBehavior);
    // Closes what was open before, then opens a copy of the entry.
    bool OpenFileSystemEntry(const FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior);
    // Logs "Closing file <path>" when the close fails; releases a lock still held. True when nothing
    // was open.
    bool Close();

    // Reads at the position until `size` bytes arrived, a read fails or delivers nothing; returns the
    // bytes read. The current position follows.
    size_t Read(VFS::FileSize position, void* buffer, size_t size, FileReadFlags flags = kFileReadNoFlags);
    // One read at the current position, which advances by the bytes read.
    size_t Read(void* buffer, size_t size, FileReadFlags flags = kFileReadNoFlags);
    // One write; the position ends after what was written. True only when everything was written.
    bool Write(const void* buffer, size_t size);
    bool Write(VFS::FileSize position, const void* buffer, size_t size);
    // On success the current position is the accessor's new position.
    bool Seek(VFS::FileOffset offset, FileOrigin origin);

    VFS::FileSize GetFileLength() const;
    // The entry's advisory lock. The file system never waits for a lock, so `block` changes nothing.
    bool Lock(FileLockMode mode, bool block);
    bool IsValid() const { return m_Entry != nullptr && m_Accessor != nullptr; }

private:
    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
