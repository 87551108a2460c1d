#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileSystemEntry::FileSystemEntry(core::string_ref path)
{
    Set(path);
}

FileSystemEntry::FileSystemEntry(core::string_ref path, FileSystemHandler& handler)
{
    if (!StorePath(path))
        return;
    handler.InitializeFileEntry(*this);
}

void FileSystemEntry::Set(core::string_ref path)
{
    static_cast<FileEntryData&>(*this) = FileEntryData();
    // Handlers claim paths as they were given, before the separators are converted.
    if (StorePath(path))
        GetFileSystem().GetHandlerForPath(path)->InitializeFileEntry(*this);
}

bool FileSystemEntry::StorePath(core::string_ref path)
{
    if (!CanHold(path))
    {
        m_lastError = kFileSystemErrorUnknown;
        if (path.size() > kMaxEntryPathLength)
            ErrorStringMsg("File path of %zu characters is longer than the file system's limit of %u: '%.64s...'",
                           path.size(), kMaxEntryPathLength, path.data());
        else
            ErrorStringMsg("File path contains a NUL character: '%s'", path.data());
        return false;
    }
    if (!path.empty())
        memcpy(m_path, path.data(), path.size());
    m_path[path.size()] = '\0';
    ConvertSeparatorsToOxlen(m_path);
    return true;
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

bool FileSystemEntry::IsReadOnly() const
{
    return IsBound() && m_handler->IsReadOnly(*this);
}

bool FileSystemEntry::SetReadOnly(bool readOnly)
{
    return IsBound() && m_handler->SetReadOnly(*this, readOnly);
}

DateTime FileSystemEntry::LastModified() const
{
    return IsBound() ? m_handler->LastModified(*this) : DateTime();
}

bool FileSystemEntry::Parent(FileSystemEntry* parent) const
{
    core::string path(kMemTempAlloc);
    if (!IsBound() || !m_handler->Parent(*this, path))
        return false;
    parent->Set(path);
    return true;
}

bool FileSystemEntry::ToLocal(core::string& localPath, VFS::FileSize& offset, VFS::FileSize& size) const
{
    return IsBound() && m_handler->ToLocal(*this, localPath, offset, size);
}

bool FileSystemEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (!IsBound() || !m_handler->Lock(*this, mode))
        return false;
    if (accessor != nullptr)
        accessor->UseLockedEntry(*this);
    return true;
}
