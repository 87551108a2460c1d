#include "Runtime/VirtualFileSystem/IFileEntryOperations.h"

#include "Runtime/VirtualFileSystem/FileEntryData.h"
#include "Runtime/VirtualFileSystem/IFile.h"

IFile* GetOpenIFile(const FileEntryData& entry)
{
    return static_cast<IFile*>(entry.m_file);
}

bool ReadOpenIFile(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
                   FileReadFlags flags)
{
    *bytesRead = 0;
    IFile* file = GetOpenIFile(entry);
    return file != nullptr && file->Read(position, size, buffer, *bytesRead, flags);
}

bool ReadOpenIFile(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags)
{
    *bytesRead = 0;
    IFile* file = GetOpenIFile(entry);
    return file != nullptr && file->Read(size, buffer, *bytesRead, flags);
}

bool WriteOpenIFile(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
                    uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    IFile* file = GetOpenIFile(entry);
    return file != nullptr && file->Write(position, size, data, *bytesWritten);
}

bool WriteOpenIFile(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    IFile* file = GetOpenIFile(entry);
    return file != nullptr && file->Write(size, data, *bytesWritten);
}

bool SeekOpenIFile(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin)
{
    IFile* file = GetOpenIFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

VFS::FileSize OpenIFilePosition(const FileEntryData& entry)
{
    const IFile* file = GetOpenIFile(entry);
    return file != nullptr ? file->Position() : 0;
}

bool SetOpenIFileLength(FileEntryData& entry, VFS::FileSize length)
{
    IFile* file = GetOpenIFile(entry);
    return file != nullptr && file->SetLength(length);
}

VFS::FileSize OpenIFileSize(const FileEntryData& entry)
{
    const IFile* file = GetOpenIFile(entry);
    return file != nullptr ? file->Size() : 0;
}
