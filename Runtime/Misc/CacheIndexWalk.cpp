#include "Runtime/Misc/CacheIndexWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Straight on the directory descriptors: one listing per folder and one status per file, with links
// told apart by the listing itself and never followed.
bool WalkFolder(int parent, const char* name, const core::string& folder, bool top, CachedPaths& paths,
                const Thread* thread)
{
    // The cache folder itself may be reached through a link; nothing below it is.
    const int descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW));
    if (descriptor == -1)
        return false;
    DIR* directory = fdopendir(descriptor);
    if (directory == nullptr)
    {
        close(descriptor);
        return false;
    }
    VFS::FileSize size = 0;
    while (const dirent* entry = readdir(directory))
    {
        if (thread != nullptr && thread->IsQuitSignaled())
            break;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        struct stat status;
        if (type == DT_UNKNOWN || (type == DT_REG && !top))
        {
            if (fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR)
        {
            const core::string child = AppendPathName(folder, entry->d_name);
            WalkFolder(descriptor, entry->d_name, child, false, paths, thread);
        }
        else if (type == DT_REG && !top)
            size += VFS::FileSize(status.st_size);
    }
    closedir(directory);
    if (size != 0)
        paths[folder] = size;
    return true;
}
} // namespace

bool GetAllCachedPathsRecursively(const core::string& cacheFolder, CachedPaths& paths, const Thread* thread)
{
    return WalkFolder(AT_FDCWD, cacheFolder.c_str(), cacheFolder, true, paths, thread);
}
