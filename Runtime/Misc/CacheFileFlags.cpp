#include "Runtime/Misc/CacheFileFlags.h"

#include <map>
#include <mutex>
#include <string>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
constexpr uint32_t kFileFlagNoBackup = 1;
constexpr uint32_t kFileFlagDontBackup = 8;

std::mutex s_NoBackupMutex;
std::map<std::string, int>& NoBackupFlags()
{
    static std::map<std::string, int> flags;
    return flags;
}
} // namespace

int OxlenUpdateNoBackupFlag(const char* path, int set)
{
    if (path == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(s_NoBackupMutex);
    NoBackupFlags()[path] = set != 0 ? 1 : 0;
    return 1;
}

int RecordedNoBackupFlag(const char* path)
{
    std::lock_guard<std::mutex> lock(s_NoBackupMutex);
    const auto found = NoBackupFlags().find(path);
    return found == NoBackupFlags().end() ? -1 : found->second;
}

void ClearRecordedNoBackupFlags()
{
    std::lock_guard<std::mutex> lock(s_NoBackupMutex);
    NoBackupFlags().clear();
}

bool SetCacheFileFlags(core::string_ref path, uint32_t mask, uint32_t flags)
{
    if (!SetFileFlags(path, mask, flags))
        return false;
    const uint32_t backupBits = kFileFlagNoBackup | kFileFlagDontBackup;
    if ((mask & backupBits) == 0 || ((flags & backupBits) == 0 && (mask & kFileFlagDontBackup) == 0))
        return true;
    const core::string file(path);
    return OxlenUpdateNoBackupFlag(file.c_str(), (flags & backupBits) != 0 ? 1 : 0) > 0;
}
