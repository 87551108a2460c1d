#pragma once
// One open file inside a mounted archive: a read-only stream over one directory node. It holds a
// reference of its reader and one use of the archive file until it is closed.
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class ArchiveStorageReader;

class ArchiveReadFile final : public IFile
{
public:
    // Takes a reference of the reader; the caller makes the storage used.
    ArchiveReadFile(ArchiveStorageReader& reader, const ArchiveStorageHeader::Node& node);
    // Closes the file when still open.
    ~ArchiveReadFile() override;

    bool IsOpen() const override { return m_Reader != nullptr; }
    // Gives back the use and the reference.
    bool Close() override;
    // Cut at the node's end; an offset beyond it fails.
    bool Read(VFS::FileSize offset, uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags) override;
    bool Read(uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags) override;
    bool Write(VFS::FileSize, uint64_t, const void*, uint64_t& actual) override;
    bool Write(uint64_t, const void*, uint64_t& actual) override;
    // Targets from 0 to before the node's end.
    bool Seek(VFS::FileOffset offset, FileOrigin origin) override;
    VFS::FileSize Position() const override { return m_Position; }
    bool SetLength(VFS::FileSize) override { return false; }
    VFS::FileSize Size() const override { return m_NodeSize; }
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    uint64_t m_NodeOffset;
    uint64_t m_NodeSize;
    VFS::FileSize m_Position;
};
