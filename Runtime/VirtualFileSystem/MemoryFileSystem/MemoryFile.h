#pragma once
// One open file over a memory store, with its own position and permission. It holds one reference
// on the store, so the store outlives the node it came from while the file is open. Not shared
// between threads.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class MemoryFileData;

class MemoryFile final : public IFile
{
public:
    // Without a store the file makes an empty block store of its own under the label.
    MemoryFile(const MemLabelId& label, MemoryFileData* data, FilePermission permission);
    ~MemoryFile() override;

    // An entry that reads (and, with a write permission, writes) the given bytes as one file: the
    // bytes are borrowed, or taken over with takeOwnership (allocated under the label). The entry
    // must be opened and closed once through a FileAccessor, which frees the file.
    static FileSystemEntry CreateFileSystemEntry(const MemLabelId& label, FilePermission permission, void* data,
                                                 uint64_t size, bool takeOwnership);

    bool IsOpen() const override { return m_Data != nullptr; }
    // Gives the store back.
    bool Close() override;
    // Reading at the end succeeds with 0 bytes; reading beyond it fails.
    bool Read(VFS::FileSize offset, uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags) override;
    bool Read(uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags) override;
    bool Write(VFS::FileSize offset, uint64_t size, const void* data, uint64_t& actual) override;
    bool Write(uint64_t size, const void* data, uint64_t& actual) override;
    // Targets between 0 and the size are taken.
    bool Seek(VFS::FileOffset offset, FileOrigin origin) override;
    VFS::FileSize Position() const override { return m_Position; }
    bool SetLength(VFS::FileSize size) override;
    VFS::FileSize Size() const override;
    bool Flush() override { return true; }

private:
    MemoryFileData* m_Data;
    FilePermission m_Permission;
    MemLabelId m_Label;
    VFS::FileSize m_Position;
};
