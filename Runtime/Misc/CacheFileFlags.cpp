#include "Runtime/Misc/CacheFileFlags.h"

#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
constexpr uint32_t kFileFlagNoBackup = 1;
constexpr uint32_t kFileFlagDontBackup = 8;
} // namespace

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
