#pragma once
// The file-access half of a handler: what an open file needs. The handler keeps its per-open state
// in the entry (m_file), so one handler serves any number of entries on any threads at once.
// Every operation reports failure as false (0 for Position and Size) with the entry's last error.
#include <cstdint>

#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

struct FileEntryData;

class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;

    // A successful open binds both handler pointers of the entry to this handler.
    virtual bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) = 0;
    // The byte count reports what was transferred, also on failure.
    virtual bool Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
                      FileReadFlags flags) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags) = 0;
    virtual bool Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
                       uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntryData& entry) = 0;
    virtual bool Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin) = 0;
    virtual VFS::FileSize Position(const FileEntryData& entry) = 0;
    virtual bool SetLength(FileEntryData& entry, VFS::FileSize length) = 0;
    virtual VFS::FileSize Size(const FileEntryData& entry) = 0;
};
