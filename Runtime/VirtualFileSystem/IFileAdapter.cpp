#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/IFileEntryOperations.h"

FileSystemEntry IFileAdapter::CreateFileSystemEntry(const MemLabelId& label, IFile* file, bool ownsFile)
{
    FileSystemEntry entry;
    entry.m_ioHandler = OXLEN_NEW(IFileAdapter, label)(label, file, ownsFile);
    return entry;
}

bool IFileAdapter::Open(FileEntryData& entry, FilePermission, FileAutoBehavior)
{
    if (m_File == nullptr || !m_File->IsOpen())
        return false;
    entry.m_file = m_File;
    return true;
}

bool IFileAdapter::Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
                        FileReadFlags flags)
{
    return ReadOpenIFile(entry, position, size, buffer, bytesRead, flags);
}

bool IFileAdapter::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags)
{
    return ReadOpenIFile(entry, size, buffer, bytesRead, flags);
}

bool IFileAdapter::Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
                         uint64_t* bytesWritten)
{
    return WriteOpenIFile(entry, position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteOpenIFile(entry, size, data, bytesWritten);
}

bool IFileAdapter::Close(FileEntryData& entry)
{
    bool result = true;
    const MemLabelId label = m_Label;
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        OXLEN_DELETE(m_File, label);
    }
    entry.m_file = nullptr;
    entry.m_ioHandler = nullptr;
    IFileAdapter* self = this;
    OXLEN_DELETE(self, label);
    return result;
}

bool IFileAdapter::Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin)
{
    return SeekOpenIFile(entry, offset, origin);
}

VFS::FileSize IFileAdapter::Position(const FileEntryData& entry)
{
    return OpenIFilePosition(entry);
}

bool IFileAdapter::SetLength(FileEntryData& entry, VFS::FileSize length)
{
    return SetOpenIFileLength(entry, length);
}

VFS::FileSize IFileAdapter::Size(const FileEntryData& entry)
{
    return OpenIFileSize(entry);
}
