#include "Runtime/Misc/CachePaths.h"

#include <sys/stat.h>

#include <ctime>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CacheFileFlags.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
Mutex s_CreateCachePathMutex;

// Absolute, "/" separators, "." and ".." resolved, no trailing "/".
core::string NormalizedCachePath(core::string_ref path)
{
    core::string absolute = GetFileSystem().ToAbsolute(path);
    core::string flat = FlattenRelativePath(absolute, false);
    while (flat.size() > 1 && flat[flat.size() - 1] == '/')
        flat.resize(flat.size() - 1);
    return flat;
}

bool IsSymbolicLink(const core::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Whether a folder between `folder` and `target` is a symbolic link: deleting below it would
// delete wherever it points.
bool PassesThroughLink(const core::string& target, const core::string& folder)
{
    for (size_t slash = target.find('/', folder.size() + 1); slash != core::string::npos;
         slash = target.find('/', slash + 1))
    {
        if (IsSymbolicLink(core::string(target.c_str(), slash)))
            return true;
    }
    return false;
}
} // namespace

int64_t GenerateCacheTimeStamp()
{
    return int64_t(std::time(nullptr));
}

core::string CreateCachePath(core::string_ref path)
{
    if (IsDirectoryCreated(path))
        return core::string(path);
    Mutex::AutoLock lock(s_CreateCachePathMutex);
    if (!CreateDirectoryRecursive(path))
        return core::string();
    return core::string(path);
}

bool IsSafeCacheName(core::string_ref name)
{
    // Absolute in any form: a root, a drive ("X:") or a mount point ("mem:/...").
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != core::string_ref::npos)
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i)
    {
        if (i < name.size() && name[i] != '/' && name[i] != '\\')
            continue;
        const core::string_ref component = name.substr(start, i - start);
        if (component.empty() || component == core::string_ref(".") || component == core::string_ref(".."))
            return false;
        start = i + 1;
    }
    return true;
}

bool IsStrictlyInsideFolder(core::string_ref path, core::string_ref folder)
{
    if (path.empty() || folder.empty())
        return false;
    const core::string target = NormalizedCachePath(path);
    const core::string root = NormalizedCachePath(folder);
    if (root == "/")
        return target.size() > 1 && target[0] == '/';
    return target.size() > root.size() + 1 && BeginsWith(core::string_ref(target), core::string_ref(root)) &&
           target[root.size()] == '/';
}

bool DeleteCacheEntry(core::string_ref target, core::string_ref allowedFolder)
{
    const core::string path = NormalizedCachePath(target);
    const core::string root = NormalizedCachePath(allowedFolder);
    if (!IsStrictlyInsideFolder(path, root) || PassesThroughLink(path, root))
    {
        ErrorStringMsg("Refusing to delete '%s': it is not inside the cache folder '%s'", core::string(target).c_str(),
                       core::string(allowedFolder).c_str());
        return false;
    }
    // Removes a link itself, never what it points to.
    FileSystemEntry entry(path);
    if (!IsSymbolicLink(path) && !entry.Exists())
        return true;
    return entry.Delete(true);
}

bool MoveFolderToCacheFolder(core::string_ref source, core::string_ref destination)
{
    const core::string from(source);
    const core::string to(destination);
    if (IsPathCreated(destination))
    {
        ErrorStringMsg("Unable to move cache file '%s' to '%s': destination exists", from.c_str(), to.c_str());
        return false;
    }
    FileSystemEntry sourceEntry(source);
    FileSystemEntry destinationEntry(destination);
    if (!sourceEntry.Move(destinationEntry, kFileSystemCopyMoveNone))
    {
        ErrorStringMsg("Unable to move cache file '%s' to '%s': error code - %d", from.c_str(), to.c_str(),
                       int(sourceEntry.m_lastError));
        return false;
    }
    SetCacheFileFlags(destination, 1, 0);
    return true;
}

bool MigrateCacheFiles(core::string_ref oldFolder, core::string_ref newFolder, core::string_ref cacheFolder)
{
    if (IsPathCreated(newFolder) && !DeleteCacheEntry(newFolder, cacheFolder))
        return false;
    if (!IsStrictlyInsideFolder(newFolder, cacheFolder))
    {
        ErrorStringMsg("Refusing to move '%s' to '%s': it is not inside the cache folder '%s'",
                       core::string(oldFolder).c_str(), core::string(newFolder).c_str(),
                       core::string(cacheFolder).c_str());
        return false;
    }
    const core::string_ref parent = DeleteLastPathNameComponent(newFolder);
    if (!parent.empty() && CreateCachePath(parent).empty())
        return false;
    return MoveFolderToCacheFolder(oldFolder, newFolder);
}
