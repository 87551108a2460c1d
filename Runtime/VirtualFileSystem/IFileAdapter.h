#pragma once
// Serves one IFile as the file-access handler of an entry with an empty path, so that code written
// for FileAccessor reads it. The adapter lives from CreateFileSystemEntry to the Close of that
// entry, which destroys it (and the file, when it owns it): the entry must be opened and closed
// exactly once, through one accessor.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

class IFile;

class IFileAdapter final : public FileAccessorHandler
{
public:
    // The adapter is allocated under the label; an owned file must have been made under it too.
    static FileSystemEntry CreateFileSystemEntry(const MemLabelId& label, IFile* file, bool ownsFile);

    // Succeeds when the file is open; permission and behaviour are not used.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
              FileReadFlags flags) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags) override;
    bool Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Destroys the adapter: afterwards the entry has no file-access handler.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin) override;
    VFS::FileSize Position(const FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, VFS::FileSize length) override;
    VFS::FileSize Size(const FileEntryData& entry) override;

private:
    IFileAdapter(const MemLabelId& label, IFile* file, bool ownsFile)
        : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
    {
    }

    IFile* m_File;
    MemLabelId m_Label;
    bool m_OwnsFile;
};
