#pragma once
// One open file as an object rather than as a path on a mounted handler: a file inside an archive,
// a file held in memory. IFileAdapter makes any IFile readable through a FileAccessor. Reads and
// writes report the bytes transferred in `actual`, also when they fail.
#include <cstdint>

#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class IFile
{
public:
    IFile() = default;
    virtual ~IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsOpen() const = 0;
    virtual bool Close() = 0;
    virtual bool Read(VFS::FileSize offset, uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags) = 0;
    // At the current position.
    virtual bool Read(uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags) = 0;
    virtual bool Write(VFS::FileSize offset, uint64_t size, const void* data, uint64_t& actual) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t& actual) = 0;
    // From the end, a positive offset moves back: the target is the size minus the offset.
    virtual bool Seek(VFS::FileOffset offset, FileOrigin origin) = 0;
    virtual VFS::FileSize Position() const = 0;
    virtual bool SetLength(VFS::FileSize size) = 0;
    virtual VFS::FileSize Size() const = 0;
    virtual bool Flush() = 0;
};
