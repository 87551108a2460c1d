#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include "Runtime/VirtualFileSystem/FileEntryData.h"

bool FileSystemHandler::NotSupported(const FileEntryData& entry)
{
    entry.m_lastError = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::IsSymLink(const FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsLocked(const FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::Lock(FileEntryData& entry, FileLockMode)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Copy(FileEntryData& from, FileEntryData&)
{
    return NotSupported(from);
}

bool FileSystemHandler::AtomicMove(FileEntryData& from, FileEntryData&)
{
    return NotSupported(from);
}
