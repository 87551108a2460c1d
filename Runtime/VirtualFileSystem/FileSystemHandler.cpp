#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include "Runtime/VirtualFileSystem/FileEntryData.h"

bool FileSystemHandler::NotSupported(const FileEntryData& entry)
{
    entry.m_lastError = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::Parent(const FileEntryData&, core::string&)
{
    return false;
}

const char* FileSystemHandler::Filename(const FileEntryData&)
{
    return nullptr;
}

bool FileSystemHandler::IsHidden(const FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymLink(const FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsReadOnly(const FileEntryData& entry)
{
    return NotSupported(entry);
}

DateTime FileSystemHandler::LastModified(const FileEntryData& entry)
{
    NotSupported(entry);
    return DateTime();
}

bool FileSystemHandler::IsLocked(const FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::HasFastHash(const FileEntryData&, Hash128&)
{
    return false;
}

bool FileSystemHandler::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::MoveToTrash(FileEntryData& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::Target(const FileEntryData& entry, FileSystemEntry&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Lock(FileEntryData& entry, FileLockMode)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetReadOnly(FileEntryData& entry, bool)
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

OxlenGUID FileSystemHandler::GetAssetGUID(const FileEntryData&)
{
    return OxlenGUID();
}

bool FileSystemHandler::MakeLocal(FileEntryData& entry, bool)
{
    return NotSupported(entry);
}

bool FileSystemHandler::ToLocal(const FileEntryData& entry, core::string&, VFS::FileSize&, VFS::FileSize&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Touch(FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetFileTimeStamp(FileEntryData& entry, const DateTime&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::CreateFileWithContentAtomically(const FileEntryData& entry, const void*, uint64_t)
{
    return NotSupported(entry);
}

bool FileSystemHandler::CanConvertToAbsolutePath(core::string_ref)
{
    return false;
}

core::string FileSystemHandler::ToPhysicalPath(core::string_ref)
{
    return core::string(kMemTempAlloc);
}

core::string FileSystemHandler::ToLogicalPath(core::string_ref)
{
    return core::string(kMemTempAlloc);
}
