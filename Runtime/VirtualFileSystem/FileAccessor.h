#pragma once
// An open file of the virtual file system. It keeps its own copy of the entry, forwards every
// operation to the entry's I/O handler and counts the activity in the process-wide statistics.
// An accessor belongs to one thread at a time; its destructor closes it.
#include <atomic>
#include <cstdint>

#include "Runtime/Utilities/FileStats.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"

class FileSystemEntry;

class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // A file still open from an earlier call is closed first.
    bool Open(const char* path, FilePermission permission, FileAutoBehavior behavior);
    bool Open(FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior);
    // The byte counts report what was transferred.
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags);
    bool Read(VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Write(VFS::FileSize position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(VFS::FileOffset offset, FileOrigin origin);
    VFS::FileSize Position() const;
    VFS::FileSize Size() const;
    bool SetLength(VFS::FileSize length);
    // True when nothing was ever opened. Only the first close after a successful open is counted.
    bool Close();
    // The last error the handler recorded in the accessor's entry.
    FileSystemError LastError() const { return m_entry.m_lastError; }

    static FileStats ms_Stats;
    // With kThreadIORestrictionErrorOnMainThread every access from the main thread is reported as an
    // error; the access itself is not refused.
    static std::atomic<ThreadIORestrictionMode> ms_MainThreadRestrictionMode;

private:
    friend class FileSystemEntry;

    // Reads and writes through the descriptor of a locked entry, which keeps owning it: the accessor
    // counts as not opened, so that its Close leaves the file open.
    void UseLockedEntry(const FileEntryData& locked);
    void HandleThreadAccessRestrictions() const;

    FileEntryData m_entry;
    bool m_openCalled;
    bool m_isOpen;
};
