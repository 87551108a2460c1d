// Copying and moving files and directory trees between any two entries. A failed copy removes what
// it copied and a failed replacing move restores the destination from its backup; only a repair
// that fails, or a backup that cannot be kept, is logged.
#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemLogSource.h"

namespace
{
// Streamed copies between handlers move at most this much at a time.
constexpr uint64_t kCopyChunkSize = 65536;

core::string WithSuffix(const char* path, const char* suffix)
{
    core::string result(path, kMemTempAlloc);
    result.append(suffix);
    return result;
}

void LogCleanupFailure(const FileSystemEntry& source, const FileSystemEntry& destination)
{
    DebugStringToFileFormatted(kLogModeError, kVirtualFileSystemLogSource, __LINE__,
                               "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                               source.Path(), destination.Path());
}

// The data now exists only at the backup location, which the message names. The caller gets a
// failed move; stopping the process would not bring the data back.
void LogRollbackFailure(const FileSystemEntry& source, const FileSystemEntry& destination, const char* backup)
{
    DebugStringToFileFormatted(kLogModeError, kVirtualFileSystemLogSource, __LINE__,
                               "Error while rolling data back after failed file move operation from '%s' to '%s'. "
                               "Backup is located at '%s'",
                               source.Path(), destination.Path(), backup);
}
} // namespace

bool FileSystemEntry::CopyTo(FileSystemEntry& destination, FileSystemCopyMoveFlags flags)
{
    if (!IsBound() || !destination.IsBound())
        return false;
    if (flags & kFileSystemCopyMoveDeleteDestination)
        destination.Delete(true);
    if (IsDir())
    {
        dynamic_block_array<FileEntryInfo, 32> children(kMemTempAlloc);
        void* cookie = nullptr;
        m_handler->Enumerate(m_path, &children, false, &cookie, kEnumerateAll);
        destination.CreateAsDir();
        bool result = true;
        for (size_t i = 0; i < children.size() && result; ++i)
        {
            FileSystemEntry child(children[i].path);
            core::string childDestinationPath(destination.Path(), kMemTempAlloc);
            childDestinationPath.push_back('/');
            childDestinationPath.append(child.Filename());
            FileSystemEntry childDestination(childDestinationPath);
            result = child.CopyTo(childDestination, flags);
        }
        return result;
    }
    if ((flags & kFileSystemCopyMoveSkipExisting) && destination.Exists())
        return true;
    if (SharesHandlersWith(destination))
        return m_handler->Copy(*this, destination);
    return StreamTo(destination);
}

bool FileSystemEntry::StreamTo(FileSystemEntry& destination)
{
    FileAccessor source;
    FileAccessor target;
    if (!source.Open(*this, kReadPermission, kNormalBehavior) ||
        !target.Open(destination, kWritePermission, kNormalBehavior))
        return false;
    const uint64_t size = source.Size();
    if (size == 0)
        return true;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size_t(std::min(size, kCopyChunkSize)));
    uint64_t copied = 0;
    while (copied < size)
    {
        uint64_t bytesRead = 0;
        if (!source.Read(std::min<uint64_t>(buffer.size(), size - copied), buffer.data(), &bytesRead,
                         kFileReadNoFlags) ||
            bytesRead == 0)
            break;
        uint64_t bytesWritten = 0;
        if (!target.Write(bytesRead, buffer.data(), &bytesWritten))
            return false;
        copied += bytesWritten;
    }
    return target.Close() && copied == size;
}

bool FileSystemEntry::AtomicMoveTo(FileSystemEntry& destination)
{
    if (!SharesHandlersWith(destination))
    {
        m_lastError = kFileSystemErrorCrossDevice;
        return false;
    }
    return m_handler->AtomicMove(*this, destination);
}

bool FileSystemEntry::Move(FileSystemEntry& destination, FileSystemCopyMoveFlags flags)
{
    if (!IsBound() || !destination.IsBound())
        return false;
    if (SharesHandlersWith(destination))
    {
        if (m_handler->AtomicMove(*this, destination))
            return true;
        // Only a move the handler cannot do in one step falls back to copying.
        if (m_lastError != kFileSystemErrorNotSupported && m_lastError != kFileSystemErrorCrossDevice)
            return false;
    }
    else
        m_lastError = kFileSystemErrorCrossDevice;

    FileSystemEntry backup;
    const bool keepBackup = (flags & (kFileSystemCopyMoveDeleteDestination | kFileSystemCopyMoveBackupDestination)) ==
                                kFileSystemCopyMoveBackupDestination &&
                            destination.Exists();
    if (keepBackup)
    {
        backup.Set(WithSuffix(destination.Path(), ".bak"));
        if (!backup.SharesHandlersWith(destination))
        {
            destination.m_lastError = kFileSystemErrorCrossDevice;
            return false;
        }
        // Moving over it would replace it, and a successful move deletes the backup: whatever is
        // there (an earlier move's backup that could not be rolled back, say) would be lost.
        if (backup.Exists())
        {
            destination.m_lastError = kFileSystemErrorAlreadyExists;
            DebugStringToFileFormatted(kLogModeError, kVirtualFileSystemLogSource, __LINE__,
                                       "Unable to keep a backup for file move operation from '%s' to '%s': '%s' "
                                       "already exists.",
                                       Path(), destination.Path(), backup.Path());
            return false;
        }
        if (!destination.AtomicMoveTo(backup))
            return false;
        backup.SetFlags(kAllFileFlags, kFileFlagDontIndex | kFileFlagTemporary);
    }

    if (MoveByCopying(destination, flags))
    {
        if (keepBackup && !backup.Delete(true))
            DebugStringToFileFormatted(kLogModeError, kVirtualFileSystemLogSource, __LINE__,
                                       "Unable to delete backup after file move operation from '%s' to '%s'.", Path(),
                                       destination.Path());
        return true;
    }
    if (!keepBackup)
        return false;
    if (!backup.AtomicMoveTo(destination))
        LogRollbackFailure(*this, destination, backup.Path());
    return false;
}

bool FileSystemEntry::MoveByCopying(FileSystemEntry& destination, FileSystemCopyMoveFlags flags)
{
    if (!CopyTo(destination, flags))
    {
        if (!destination.Delete(true))
            LogCleanupFailure(*this, destination);
        return false;
    }
    if (!IsDir())
    {
        if (Delete(false))
            return true;
        if (!destination.Delete(false))
            LogCleanupFailure(*this, destination);
        return false;
    }

    // A directory is first moved out of the way, so that a failed deletion leaves the source path free
    // for the rollback; where that cannot be done in one step it is deleted in place. So is one whose
    // temporary name is taken: what is there would be replaced, then deleted with the directory.
    FileSystemEntry moved(WithSuffix(m_path, ".tmp"));
    FileSystemEntry* doomed = this;
    if (!moved.SharesHandlersWith(*this))
        m_lastError = kFileSystemErrorCrossDevice;
    else if (!moved.Exists())
    {
        if (m_handler->AtomicMove(*this, moved))
            doomed = &moved;
        else if (m_lastError != kFileSystemErrorCrossDevice && m_lastError != kFileSystemErrorNotSupported)
        {
            if (!destination.Delete(true))
                LogCleanupFailure(*this, destination);
            return false;
        }
    }

    if (doomed->Delete(true))
        return true;
    m_lastError = doomed->m_lastError;
    // Files still present at the source path stay as they are.
    if (!destination.CopyTo(*this, kFileSystemCopyMoveSkipExisting))
        LogRollbackFailure(*this, destination, destination.Path());
    return false;
}
