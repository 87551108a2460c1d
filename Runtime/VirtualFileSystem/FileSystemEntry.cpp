#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileSystemEntry::FileSystemEntry(core::string_ref path)
{
    Set(path);
}

void FileSystemEntry::Set(core::string_ref path)
{
    static_cast<FileEntryData&>(*this) = FileEntryData();
    if (!CanHold(path))
    {
        m_lastError = kFileSystemErrorUnknown;
        if (path.size() > kMaxEntryPathLength)
            ErrorStringMsg("File path of %zu characters is longer than the file system's limit of %u: '%.64s...'",
                           path.size(), kMaxEntryPathLength, path.data());
        else
            ErrorStringMsg("File path contains a NUL character: '%s'", path.data());
        return;
    }
    if (!path.empty())
        memcpy(m_path, path.data(), path.size());
    m_path[path.size()] = '\0';
    ConvertSeparatorsToOxlen(m_path);
    // Handlers claim paths as they were given, before the separators are converted.
    GetFileSystem().GetHandlerForPath(path)->InitializeFileEntry(*this);
}

const char* FileSystemEntry::Filename() const
{
    const char* slash = strrchr(m_path, '/');
    if (slash == nullptr)
        slash = strrchr(m_path, '\\');
    return slash != nullptr ? slash + 1 : m_path;
}

bool FileSystemEntry::Exists() const
{
    return IsBound() && m_handler->Exists(*this);
}

bool FileSystemEntry::IsDir() const
{
    return IsBound() && m_handler->IsDir(*this);
}

bool FileSystemEntry::IsFile() const
{
    return IsBound() && m_handler->IsFile(*this);
}

bool FileSystemEntry::CreateAsDir()
{
    return IsBound() && m_handler->CreateAsDir(*this);
}

bool FileSystemEntry::CreateAsFile()
{
    return IsBound() && m_handler->CreateAsFile(*this);
}

bool FileSystemEntry::Delete(bool recursive)
{
    return IsBound() && m_handler->Delete(*this, recursive);
}

VFS::FileSize FileSystemEntry::Size() const
{
    return m_ioHandler != nullptr ? m_ioHandler->Size(*this) : 0;
}

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t flags)
{
    return IsBound() && m_handler->SetFlags(*this, mask, flags);
}

bool FileSystemEntry::IsLocked() const
{
    return IsBound() && m_handler->IsLocked(*this);
}

bool FileSystemEntry::Lock(FileLockMode mode)
{
    return IsBound() && m_handler->Lock(*this, mode);
}
