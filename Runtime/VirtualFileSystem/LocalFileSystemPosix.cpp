#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/FileCounters.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/EnumerationFilter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

static_assert(kExclusive == LOCK_EX && kNoLock == LOCK_UN, "lock modes are the advisory lock's operation codes");

namespace
{
std::atomic<LocalFileSystemPosix::ReadReporter> s_ReadReporter{nullptr};

// Copies move at most this much at a time.
constexpr uint64_t kCopyChunkSize = 65536;
// The largest count one system write is given.
constexpr uint64_t kMaxWriteChunk = 0x7FFFFFFF;

template <typename Call>
auto RetryWhileInterrupted(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

FileSystemError ConvertErrnoToFileSystemError(int error)
{
    switch (error)
    {
        case 0:
            return kFileSystemErrorNone;
        case EPERM:
        case EACCES:
            return kFileSystemErrorAccessDenied;
        case ENOENT:
            return kFileSystemErrorNotFound;
        case EEXIST:
            return kFileSystemErrorAlreadyExists;
        case EXDEV:
            return kFileSystemErrorCrossDevice;
        default:
            return kFileSystemErrorUnknown;
    }
}

// -1 when the entry is not open (or its open failed).
int Descriptor(const FileEntryData& entry)
{
    return entry.m_file != nullptr ? *static_cast<const int*>(entry.m_file) : -1;
}

bool Status(const char* path, struct stat& status)
{
    return stat(path, &status) == 0;
}

bool IsHiddenName(const char* name)
{
    return name[0] == '.';
}

// The enumeration filters; only consulted when some flag is set.
bool IsSkipped(const char* name, bool isDir, FileEnumerationFlag flags)
{
    const bool hidden = IsHiddenName(name);
    if (!isDir && (flags & (hidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipFiles)))
        return true;
    if (isDir && (flags & (hidden ? kEnumerateSkipHiddenDirectories : kEnumerateSkipDirectories)))
        return true;
    if ((flags & kEnumerateSkipBlacklist) && IsBlacklistedEntryName(name))
        return true;
    return (flags & kEnumerateSkipTmp) && !isDir && IsTemporaryFileName(name);
}

// Calls visit(fullPath, name) for every entry of the folder but "." and "..", until visit answers
// false. False when the folder cannot be opened or visit stopped the walk.
template <typename Visit>
bool ForEachFolderEntry(const char* path, Visit visit)
{
    DIR* directory = opendir(path);
    if (directory == nullptr)
        return false;
    core::string prefix(path, kMemTempAlloc);
    if (prefix.empty() || prefix.back() != '/')
        prefix.push_back('/');
    bool result = true;
    core::string fullPath(kMemTempAlloc);
    while (const dirent* item = readdir(directory))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        fullPath.assign(prefix);
        fullPath.append(name, strnlen(name, 1024));
        if (!visit(fullPath, name))
        {
            result = false;
            break;
        }
    }
    closedir(directory);
    return result;
}

// A shortened path would name another entry: an entry whose path does not fit is left out, with
// its contents.
bool FitsEntry(const core::string& fullPath, const char* name, const char* folder)
{
    if (fullPath.size() <= kMaxEntryPathLength)
        return true;
    ErrorStringMsg("Skipping '%.64s...' while listing '%s': its path is longer than %u characters", name, folder,
                   kMaxEntryPathLength);
    return false;
}
} // namespace

void LocalFileSystemPosix::SetReadReporter(ReadReporter reporter)
{
    s_ReadReporter.store(reporter, std::memory_order_release);
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeDirectory(kMemString) {}

bool LocalFileSystemPosix::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    // An entry opened again must not keep the earlier descriptor open.
    if (entry.m_file != nullptr)
        Close(entry);
    const char* path = entry.m_path;
    int flags;
    switch (permission)
    {
        case kWritePermission:
            flags = O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case kReadWritePermission:
            flags = O_RDWR;
            break;
        case kAppendPermission:
            flags = O_WRONLY | O_CREAT | O_APPEND;
            break;
        default:
            flags = O_RDONLY;
            break;
    }
    int fd = RetryWhileInterrupted([&] { return open(path, flags, 0666); });
    if (fd != -1 && permission == kAppendPermission)
        RetryWhileInterrupted([&] { return lseek(fd, 0, SEEK_END); });
    if (fd == -1 && permission == kReadWritePermission)
        fd = RetryWhileInterrupted([&] { return open(path, O_RDWR | O_CREAT | O_TRUNC, 0666); });
    const int error = fd == -1 ? errno : 0;

    // A failed open keeps a cell too, so that its Close succeeds and frees it.
    int* cell = static_cast<int*>(OXLEN_MALLOC(kMemFile, sizeof(int)));
    *cell = fd;
    entry.m_file = cell;
    entry.m_handler = this;
    entry.m_ioHandler = this;
    entry.m_lastError = ConvertErrnoToFileSystemError(error);
    if (fd == -1)
        return false;
    FileCounters::AddFileOpened();
    return true;
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer,
                                uint64_t* bytesRead, FileReadFlags flags)
{
    *bytesRead = 0;
    // Reading after a failed seek would deliver the bytes of another position.
    return Seek(entry, VFS::FileOffset(position), kBeginning) && Read(entry, size, buffer, bytesRead, flags);
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags)
{
    *bytesRead = 0;
    const int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    FileCounters::AddReadStarted();
    const size_t count = size_t(std::min<uint64_t>(size, SSIZE_MAX));
    const ssize_t result = RetryWhileInterrupted([&] { return read(fd, buffer, count); });
    const int error = result < 0 ? errno : 0;
    FileCounters::AddReadFinished();
    if (result > 0)
    {
        *bytesRead = uint64_t(result);
        FileCounters::AddBytesRead(uint64_t(result));
        if (ReadReporter reporter = s_ReadReporter.load(std::memory_order_acquire))
            reporter(uint64_t(result), buffer);
        return true;
    }
    entry.m_lastError = ConvertErrnoToFileSystemError(error);
    return false;
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
                                 uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return Seek(entry, VFS::FileOffset(position), kBeginning) && Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    const int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    // Chunks advance by what was written, so that a short chunk leaves no gap.
    while (size - written > kMaxWriteChunk)
    {
        const ssize_t result = RetryWhileInterrupted([&] { return write(fd, bytes + written, kMaxWriteChunk); });
        if (result <= 0)
        {
            entry.m_lastError = result < 0 ? ConvertErrnoToFileSystemError(errno) : kFileSystemErrorUnknown;
            return false;
        }
        written += uint64_t(result);
    }
    const ssize_t result = RetryWhileInterrupted([&] { return write(fd, bytes + written, size_t(size - written)); });
    if (result < 0)
    {
        entry.m_lastError = ConvertErrnoToFileSystemError(errno);
        return false;
    }
    written += uint64_t(result);
    *bytesWritten = written;
    FileCounters::AddBytesWritten(written);
    return true;
}

bool LocalFileSystemPosix::Close(FileEntryData& entry)
{
    if (entry.m_file == nullptr)
        return true;
    const int fd = Descriptor(entry);
    OXLEN_FREE(kMemFile, entry.m_file);
    entry.m_file = nullptr;
    if (fd == -1)
        return true;
    entry.m_lastError = kFileSystemErrorNone;
    // Not repeated when interrupted: the descriptor is released either way, and closing the number
    // again could close a file another thread has just opened.
    if (close(fd) != 0 && errno != EINTR)
    {
        entry.m_lastError = ConvertErrnoToFileSystemError(errno);
        return false;
    }
    FileCounters::AddFileClosed();
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin)
{
    const int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    const int whence = origin == kEnding ? SEEK_END : origin == kCurrent ? SEEK_CUR : SEEK_SET;
    const off_t result = RetryWhileInterrupted([&] { return lseek(fd, off_t(offset), whence); });
    FileCounters::AddSeek();
    return result >= 0;
}

VFS::FileSize LocalFileSystemPosix::Position(const FileEntryData& entry)
{
    const int fd = Descriptor(entry);
    if (fd == -1)
        return 0;
    const off_t result = RetryWhileInterrupted([&] { return lseek(fd, 0, SEEK_CUR); });
    return result < 0 ? 0 : VFS::FileSize(result);
}

bool LocalFileSystemPosix::SetLength(FileEntryData& entry, VFS::FileSize length)
{
    // A length beyond the signed range would reach the system as a negative one.
    if (length > VFS::FileSize(std::numeric_limits<off_t>::max()))
        return false;
    return RetryWhileInterrupted([&] { return truncate(entry.m_path, off_t(length)); }) == 0;
}

VFS::FileSize LocalFileSystemPosix::Size(const FileEntryData& entry)
{
    struct stat status;
    return Status(entry.m_path, status) ? VFS::FileSize(status.st_size) : 0;
}

core::string LocalFileSystemPosix::ToAbsolute(core::string_ref path)
{
    if (IsAbsoluteFilePath(path))
        return core::string(path, kMemTempAlloc);
    if (!path.empty() && path[0] == '~')
    {
        core::string result(GetHomeDirectoryPath(), kMemTempAlloc);
        result.append(path.substr(1));
        return result;
    }
    return AppendPathName(CurrentDirectory(), path);
}

bool LocalFileSystemPosix::Parent(const FileEntryData& entry, core::string& parent)
{
    char path[kMaxEntryPathLength + 1];
    memcpy(path, entry.m_path, strlen(entry.m_path) + 1);
    ConvertSeparatorsToOxlen(path);
    size_t length = strlen(path);
    while (length > 0 && path[length - 1] == '/')
        --length;
    path[length] = '\0';
    const char* slash = strrchr(path, '/');
    if (slash == nullptr)
        return false;
    parent.assign(path, size_t(slash - path));
    return true;
}

const char* LocalFileSystemPosix::Filename(const FileEntryData& entry)
{
    return entry.Filename();
}

bool LocalFileSystemPosix::IsDir(const FileEntryData& entry)
{
    struct stat status;
    return Status(entry.m_path, status) && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsFile(const FileEntryData& entry)
{
    struct stat status;
    return Status(entry.m_path, status) && !S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(const FileEntryData& entry)
{
    struct stat status;
    return lstat(entry.m_path, &status) == 0 && S_ISLNK(status.st_mode);
}

bool LocalFileSystemPosix::IsHidden(const FileEntryData&)
{
    return false;
}

bool LocalFileSystemPosix::IsReadOnly(const FileEntryData& entry)
{
    struct stat status;
    return lstat(entry.m_path, &status) == 0 && (status.st_mode & S_IWUSR) == 0;
}

DateTime LocalFileSystemPosix::LastModified(const FileEntryData& entry)
{
    DateTime time;
    struct stat status;
    if (Status(entry.m_path, status))
        UnixTimeToOxlenTime(long(status.st_mtime), time);
    return time;
}

bool LocalFileSystemPosix::IsLocked(const FileEntryData& entry)
{
    if (IsDir(entry))
    {
        dynamic_block_array<FileEntryInfo, 32> contents(kMemTempAlloc);
        void* cookie = nullptr;
        Enumerate(entry.m_path, &contents, true, &cookie, kEnumerateAll);
        // Every file below a listed directory is listed too, so the files decide.
        for (size_t i = 0; i < contents.size(); ++i)
        {
            if (!contents[i].m_isDir && FileSystemEntry(contents[i].path).IsLocked())
                return true;
        }
        return false;
    }
    if (!IsFile(entry))
        return false;
    FileEntryData probe(entry);
    if (!Open(probe, kReadPermission, kNormalBehavior))
    {
        Close(probe);
        return true;
    }
    const int fd = Descriptor(probe);
    const bool free = RetryWhileInterrupted([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0;
    if (free)
        RetryWhileInterrupted([&] { return flock(fd, LOCK_UN); });
    Close(probe);
    return !free;
}

bool LocalFileSystemPosix::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntryData& entry)
{
    if (access(entry.m_path, F_OK) == 0)
        return false;
    // Exclusive creation: a file that appeared meanwhile is not truncated.
    const int fd = RetryWhileInterrupted([&] { return open(entry.m_path, O_WRONLY | O_CREAT | O_EXCL, 0666); });
    if (fd == -1)
        return false;
    close(fd);
    return true;
}

bool LocalFileSystemPosix::CreateAsDir(FileEntryData& entry)
{
    const bool created = mkdir(entry.m_path, 0755) == 0;
    entry.m_lastError = ConvertErrnoToFileSystemError(created ? 0 : errno);
    return created;
}

bool LocalFileSystemPosix::Delete(FileEntryData& entry, bool recursive)
{
    if (IsDir(entry) && !IsSymLink(entry))
    {
        if (recursive)
        {
            // Every name, also of entries a listing leaves out (a link that points nowhere), so that
            // the folder can be emptied; collected first, as the folder changes while it is emptied.
            dynamic_array<core::string> children(kMemTempAlloc);
            ForEachFolderEntry(entry.m_path, [&](const core::string& fullPath, const char* name) {
                if (FitsEntry(fullPath, name, entry.m_path))
                    children.push_back(core::string(fullPath, kMemTempAlloc));
                return true;
            });
            // Each child through its own binding: whichever handler owns it deletes it.
            for (const core::string& child : children)
                FileSystemEntry(child).Delete(true);
        }
        return rmdir(entry.m_path) == 0;
    }
    return unlink(entry.m_path) == 0;
}

bool LocalFileSystemPosix::Target(const FileEntryData& entry, FileSystemEntry& target)
{
    // The system writes up to PATH_MAX bytes: a smaller buffer could overflow.
    char resolved[PATH_MAX];
    if (realpath(entry.m_path, resolved) == nullptr)
        return false;
    // A resolved path the entry cannot hold whole would name another file.
    if (!FileEntryData::CanHold(resolved))
        return false;
    target.Set(resolved);
    return true;
}

bool LocalFileSystemPosix::Lock(FileEntryData& entry, FileLockMode mode)
{
    if (mode == kNoLock)
    {
        const int fd = Descriptor(entry);
        if (fd == -1 || RetryWhileInterrupted([&] { return flock(fd, LOCK_UN); }) != 0)
            return false;
        return Close(entry);
    }
    if (Descriptor(entry) == -1 && !Open(entry, kReadWritePermission, kSilentReturnOnOpenFail))
        return false;
    const int fd = Descriptor(entry);
    if (RetryWhileInterrupted([&] { return flock(fd, int(mode) | LOCK_NB); }) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileEntryData& entry, bool readOnly)
{
    // The mode is read from what chmod changes: through a link, that is the file it points to.
    struct stat status;
    if (!Status(entry.m_path, status))
        return false;
    const mode_t permissions = status.st_mode & 07777;
    const mode_t mode = readOnly ? permissions & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : permissions | S_IWUSR;
    return chmod(entry.m_path, mode) == 0;
}

bool LocalFileSystemPosix::Copy(FileEntryData& from, FileEntryData& to)
{
    FileAccessor source;
    FileAccessor target;
    if (!source.Open(from.m_path, kReadPermission, kNormalBehavior) ||
        !target.Open(to.m_path, kWritePermission, kNormalBehavior))
        return false;
    const uint64_t size = source.Size();
    if (size != 0)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.resize_uninitialized(size_t(std::min(size, kCopyChunkSize)));
        uint64_t copied = 0;
        while (copied < size)
        {
            uint64_t bytesRead = 0;
            uint64_t bytesWritten = 0;
            if (!source.Read(std::min<uint64_t>(buffer.size(), size - copied), buffer.data(), &bytesRead,
                             kFileReadNoFlags) ||
                !target.Write(bytesRead, buffer.data(), &bytesWritten))
                return false;
            copied += bytesWritten;
        }
    }
    // Data still buffered by the system may fail only now.
    return target.Close() && CopyPermissions(from, to);
}

bool LocalFileSystemPosix::CopyPermissions(FileEntryData& from, FileEntryData& to)
{
    struct stat status;
    if (!Status(from.m_path, status))
    {
        from.m_lastError = ConvertErrnoToFileSystemError(errno);
        return false;
    }
    if (chmod(to.m_path, status.st_mode & 07777) != 0)
    {
        to.m_lastError = ConvertErrnoToFileSystemError(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::AtomicMove(FileEntryData& from, FileEntryData& to)
{
    const core::string source = ToAbsolute(from.m_path);
    const core::string destination = ToAbsolute(to.m_path);
    const bool moved = rename(source.c_str(), destination.c_str()) == 0;
    from.m_lastError = ConvertErrnoToFileSystemError(moved ? 0 : errno);
    return moved;
}

bool LocalFileSystemPosix::Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive,
                                     void** cookie, FileEnumerationFlag flags)
{
    return ForEachFolderEntry(path, [&](const core::string& fullPath, const char* name) {
        // An entry whose status cannot be read (it vanished, or a link points nowhere) cannot be
        // described truthfully, so it is left out.
        struct stat status;
        if (!Status(fullPath.c_str(), status))
            return true;
        struct stat linkStatus = {};
        const bool isLink = lstat(fullPath.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        const bool isDir = S_ISDIR(status.st_mode);
        if (flags != kEnumerateAll && IsSkipped(name, isDir, flags))
            return true;

        if (flags & kEnumerateSizeOnly)
        {
            // The cookie's pointer-sized slot is the running sum.
            if (!isDir)
                *cookie = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(*cookie) + uintptr_t(status.st_size));
        }
        else
        {
            if (!FitsEntry(fullPath, name, path))
                return true;
            FileEntryInfo& info = out->emplace_back();
            info = FileEntryInfo();
            memcpy(info.path, fullPath.c_str(), fullPath.size() + 1);
            UnixTimeToOxlenTime(long(status.st_mtime), info.m_lastModified);
            info.m_isDir = isDir;
            info.m_isSymLink = isLink;
            info.m_isHidden = IsHiddenName(name);
        }
        return !(recursive && isDir && !isLink) || Enumerate(fullPath.c_str(), out, recursive, cookie, flags);
    });
}

bool LocalFileSystemPosix::Touch(FileEntryData& entry)
{
    return utime(entry.m_path, nullptr) == 0;
}

bool LocalFileSystemPosix::SetFileTimeStamp(FileEntryData& entry, const DateTime& time)
{
    long seconds = 0;
    OxlenTimeToUnixTime(time, seconds);
    utimbuf times;
    times.actime = time_t(seconds);
    times.modtime = time_t(seconds);
    return utime(entry.m_path, &times) == 0;
}

bool LocalFileSystemPosix::Exists(const FileEntryData& entry)
{
    return access(entry.m_path, F_OK) == 0;
}

core::string LocalFileSystemPosix::GetUserAppCacheFolder()
{
    core::string folder = GetUserAppDataFolder();
    if (folder.empty())
        return folder;
    folder.append("/Caches");
    if (access(folder.c_str(), F_OK) != 0)
        mkdir(folder.c_str(), 0755);
    return folder;
}

core::string LocalFileSystemPosix::GetUserAppDataFolder()
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = getenv("HOME");
    if (home == nullptr)
        return core::string(kMemTempAlloc);
    core::string folder(home, kMemTempAlloc);
    folder.append("/.config/oxlen3d");
    if (access(folder.c_str(), F_OK) != 0)
    {
        printf_console("Creating user config folder: %s\n", folder.c_str());
        const core::string parent(DeleteLastPathNameComponent(folder), kMemTempAlloc);
        mkdir(parent.c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    if (path == nullptr)
        path = "";
    struct statvfs volume;
    if (RetryWhileInterrupted([&] { return statvfs(path, &volume); }) != 0)
    {
        printf_console("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    bytes = uint64_t(volume.f_bavail) * uint64_t(volume.f_frsize);
    return true;
}

core::string LocalFileSystemPosix::GetHomeDirectoryPath()
{
    Mutex::AutoLock lock(m_HomeDirectoryMutex);
    if (m_HomeDirectory.empty())
    {
        if (const char* home = getenv("HOME"))
            m_HomeDirectory.assign(home);
        else if (const passwd* user = getpwuid(getuid()))
            m_HomeDirectory.assign(user->pw_dir != nullptr ? user->pw_dir : "");
    }
    return core::string(m_HomeDirectory, kMemTempAlloc);
}
