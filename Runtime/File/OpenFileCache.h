#pragma once
// A fixed set of open files, found by path and replaced least recently used first, so that reads of
// the same files do not reopen them. Not locked: its owner serialises the calls.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/File.h"

class OpenFileCache
{
public:
    static constexpr int kCacheSize = 10;

    OpenFileCache();
    ~OpenFileCache();
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // An open file for the path, or null: an empty path returns null at once; a path that does not
    // open logs an error and leaves the entry it would have used free.
    File* OpenCached(const core::string& path);
    void ForceClose(const core::string& path);
    void ForceCloseAll();

private:
    void Free(int index);

    File m_Files[kCacheSize];
    // Empty for a free entry.
    core::string m_Paths[kCacheSize];
    // The use counter at the entry's last use; 0 for a free entry, so free entries are taken first.
    uint32_t m_LastUse[kCacheSize];
    uint32_t m_UseCounter;
};
