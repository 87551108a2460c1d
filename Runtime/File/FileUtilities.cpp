#include "Runtime/File/FileUtilities.h"

#include "Runtime/File/RetriableOperation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/OxlenGUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
profiling::Marker s_IsDirectoryCreatedMarker(profiling::kProfilerCategoryFileIO, "FileVFS.IsDirectoryCreated", 0);
profiling::Marker s_IsParentDirectoryCreatedMarker(profiling::kProfilerCategoryFileIO,
                                                   "FileUtilities.IsParentDirectoryCreated", 0);
profiling::Marker s_MoveFileOrDirectoryMarker(profiling::kProfilerCategoryFileIO, "FileUtilities.MoveFileOrDirectory",
                                              0);

// A move is retried for a while: another process (an indexer, a virus scanner) may hold the file.
constexpr int kMoveAttempts = 20;
constexpr double kMoveDelaySeconds = 0.1;

core::string Absolute(core::string_ref path)
{
    return GetFileSystem().ToAbsolute(path);
}

// Reads `size` bytes from the accessor's position in as many reads as it takes; false when the file
// ends or a read fails first.
bool ReadAll(FileAccessor& file, void* buffer, uint64_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (uint64_t total = 0; total < size;)
    {
        uint64_t count = 0;
        if (!file.Read(size - total, bytes + total, &count, kFileReadNoFlags) || count == 0)
            return false;
        total += count;
    }
    return true;
}

bool EqualIgnoringCase(core::string_ref a, core::string_ref b)
{
    return a.size() == b.size() &&
           core::basic_string_operations<char>::equal(a.data(), b.data(), a.size(), core::kComparisonIgnoreCase);
}
} // namespace

bool IsDirectoryCreated(core::string_ref path)
{
    ProfilerMarkerScope sample(s_IsDirectoryCreatedMarker);
    return FileSystemEntry(Absolute(path)).FolderExists();
}

bool IsFileCreated(core::string_ref path)
{
    return !path.empty() && FileSystemEntry(Absolute(path)).IsFile();
}

bool IsPathCreated(core::string_ref path)
{
    return !path.empty() && FileSystemEntry(Absolute(path)).Exists();
}

bool IsParentDirectoryCreated(core::string_ref path)
{
    ProfilerMarkerScope sample(s_IsParentDirectoryCreatedMarker);
    const core::string absolute = Absolute(path);
    const core::string_ref parent = DeleteLastPathNameComponentWithAnySlash(absolute);
    return parent.empty() || FileSystemEntry(parent).FolderExists();
}

bool IsFileOrDirectoryInUse(core::string_ref path)
{
    return FileSystemEntry(path).IsLocked();
}

bool IsAbsoluteFilePath(core::string_ref path)
{
    return GetFileSystem().IsAbsoluteFilePath(path);
}

core::string PathToAbsolutePath(core::string_ref path)
{
    return Absolute(path);
}

VFS::FileSize GetFileLength(core::string_ref path)
{
    return FileSystemEntry(Absolute(path)).Size();
}

bool SetFileFlags(core::string_ref path, uint32_t mask, uint32_t flags)
{
    return FileSystemEntry(Absolute(path)).SetFlags(mask, flags);
}

core::string GetUserAppDataFolder()
{
    return GetFileSystem().GetUserAppDataFolder();
}

core::string GetApplicationPath()
{
    return GetFileSystem().GetApplicationPath();
}

core::string GetApplicationFolder()
{
    return GetFileSystem().GetApplicationFolder();
}

bool ReadBufferFromFile(dynamic_array<uint8_t>& bytes, core::string_ref path)
{
    FileSystemEntry entry(Absolute(path));
    const VFS::FileSize size = entry.Size();
    FileAccessor file;
    if (!file.Open(entry, kReadPermission, kNormalBehavior))
        return false;
    bytes.resize_uninitialized(size_t(size));
    const bool read = ReadAll(file, bytes.data(), size);
    file.Close();
    if (!read)
        bytes.clear_dealloc();
    return read;
}

bool ReadStringFromFile(core::string& string, core::string_ref path)
{
    FileSystemEntry entry(Absolute(path));
    const VFS::FileSize size = entry.Size();
    FileAccessor file;
    if (size == VFS::FileSize(-1) || !file.Open(entry, kReadPermission, kNormalBehavior))
        return false;
    string.resize(size_t(size));
    const bool read = ReadAll(file, string.data(), size);
    file.Close();
    if (!read)
        string.clear();
    return read;
}

bool WriteBytesToFile(const void* data, size_t size, core::string_ref path)
{
    FileSystemEntry entry(Absolute(path));
    FileAccessor file;
    if (!file.Open(entry, kWritePermission, kNormalBehavior))
        return false;
    uint64_t written = 0;
    const bool complete = file.Write(size, data, &written) && written == size;
    // The system may report a failed write-back only when the file closes.
    return file.Close() && complete;
}

bool ReadFromFile(core::string_ref path, void* buffer, VFS::FileSize position, uint64_t size)
{
    FileSystemEntry entry(path);
    FileAccessor file;
    if (!file.Open(entry, kReadPermission, kNormalBehavior))
        return false;
    if (size == 0)
        return true;
    uint64_t count = 0;
    const bool read = file.Read(position, size, buffer, &count, kFileReadNoFlags) && count != 0 &&
                      ReadAll(file, static_cast<uint8_t*>(buffer) + count, size - count);
    file.Close();
    return read;
}

bool CreateDirectory(core::string_ref path)
{
    const core::string absolute = Absolute(path);
    if (absolute.empty())
        return true;
    FileSystemEntry entry(absolute);
    if (entry.Exists())
        return entry.IsDir();
    // Another thread or process may create the folder meanwhile.
    if (entry.CreateAsDir() || (entry.m_lastError == kFileSystemErrorAlreadyExists && entry.IsDir()))
        return true;
    FileSystem& fileSystem = GetFileSystem();
    printf_console("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(),
                   fileSystem.LastErrorMessage().c_str(), fileSystem.CurrentDirectory().c_str());
    return false;
}

bool CreateDirectoryRecursive(core::string_ref path)
{
    // The missing folders above the path, deepest first. Walked without recursion: a path may have
    // about as many components as characters. A folder too long to name cannot exist.
    const core::string absolute = Absolute(path);
    dynamic_array<core::string_ref> missing(kMemTempAlloc);
    for (core::string_ref current = absolute;;)
    {
        const core::string_ref parent = DeleteLastPathNameComponent(current);
        if (parent.empty() || (FileEntryData::CanHold(parent) && FileSystemEntry(parent).Exists()))
            break;
        missing.push_back(parent);
        current = parent;
    }
    for (size_t i = missing.size(); i-- > 0;)
    {
        if (!CreateDirectory(missing[i]))
            return false;
    }
    return CreateDirectory(absolute);
}

bool CreateAsDirectoryIfNotExists(core::string_ref path, bool recursive)
{
    FileSystemEntry entry(Absolute(path));
    if (entry.Exists())
        return entry.IsDir();
    return recursive ? CreateDirectoryRecursive(path) : entry.CreateAsDir();
}

bool CreateAsFileIfNotExists(core::string_ref path)
{
    FileSystemEntry entry(Absolute(path));
    if (entry.Exists())
        return !entry.IsDir();
    return entry.CreateAsFile();
}

bool DeleteFile(core::string_ref path)
{
    return GetFileSystem().Delete(Absolute(path), false);
}

bool DeleteFileOrDirectory(core::string_ref path)
{
    return GetFileSystem().Delete(Absolute(path), true);
}

bool DeleteFileOrDirectoryIfExists(core::string_ref path, bool recursive)
{
    FileSystemEntry entry(Absolute(path));
    return entry.Exists() && entry.Delete(recursive);
}

bool MoveFileOrDirectory(core::string_ref from, core::string_ref to)
{
    ProfilerMarkerScope sample(s_MoveFileOrDirectoryMarker);
    if (!IsParentDirectoryCreated(to))
        return false;
    // Moving a folder onto itself under another letter case is a rename; onto another folder it is not.
    if (!EqualIgnoringCase(from, to) && IsDirectoryCreated(to))
        return false;
    // Empty paths can never succeed: they are not worth the retries.
    if (from.empty() || to.empty())
        return false;
    return RetriableOperation::Perform(
        [&]
        {
            FileSystemEntry source(Absolute(from));
            FileSystemEntry destination(Absolute(to));
            return source.Move(destination, kFileSystemCopyMoveBackupDestination);
        },
        kMoveAttempts, kMoveDelaySeconds);
}

core::string CreateUniqueTempDirectory(core::string_ref basePath, int attempts)
{
    FileSystem& fileSystem = GetFileSystem();
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        core::string candidate(basePath, kMemTempAlloc);
        candidate.append(GUIDToString(GenerateGUID(), kMemTempAlloc));
        const core::string absolute = Absolute(candidate);
        if (FileSystemEntry(absolute).Exists())
        {
            WarningStringMsg("Temporary cache directory '%s' exists", candidate.c_str());
            continue;
        }
        if (fileSystem.CreatePath(absolute))
            return candidate;
        WarningStringMsg("Failed to create temporary cache directory '%s'", candidate.c_str());
    }
    return core::string(kMemTempAlloc);
}

bool GetFolderContentsAtPath(core::string_ref path, FileEnumerationFlag enumerationFlags, std::set<core::string>& names,
                             FolderContentsPathMode mode, core::string_ref basePath, bool recursive)
{
    FileSystem& fileSystem = GetFileSystem();
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    fileSystem.Enumerate(Absolute(path), &entries, recursive, enumerationFlags);
    const core::string currentDirectory = fileSystem.CurrentDirectory();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        core::string_ref name(entries[i].path);
        if (mode == kFolderContentsRelativeToCurrentDirectory)
            name = SkipPathPrefix(name, currentDirectory, true, core::kComparisonCaseSensitive);
        else if (mode == kFolderContentsRelativeToBasePath)
            name = SkipPathPrefix(name, basePath, true, core::kComparisonCaseSensitive);
        names.insert(core::string(name));
    }
    return true;
}
