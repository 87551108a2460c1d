#include "Runtime/Misc/CacheIndexWalk.h"

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
bool WalkFolder(const core::string& folder, bool top, CachedPaths& paths, const Thread* thread)
{
    dynamic_block_array<FileEntryInfo, 32> contents(kMemTempAlloc);
    if (!GetFileSystem().Enumerate(folder, &contents, false, kEnumerateAll))
        return false;
    VFS::FileSize size = 0;
    for (size_t i = 0; i < contents.size(); ++i)
    {
        if (thread != nullptr && thread->IsQuitSignaled())
            break;
        const FileEntryInfo& info = contents[i];
        // An entry is what lies in the cache folder itself: a link could point anywhere.
        if (info.m_isSymLink)
            continue;
        if (info.m_isDir)
            WalkFolder(core::string(info.path, kMemTempAlloc), false, paths, thread);
        else if (!top)
            size += GetFileLength(info.path);
    }
    if (size != 0)
        paths[folder] = size;
    return true;
}
} // namespace

bool GetAllCachedPathsRecursively(const core::string& cacheFolder, CachedPaths& paths, const Thread* thread)
{
    return WalkFolder(cacheFolder, true, paths, thread);
}
