#include "Runtime/File/ApplicationDataPaths.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Newest first: a folder an earlier player made is kept.
constexpr PathVersion kDataPathVersions[] = {kPathVersion3, kPathVersion2, kPathVersion1};
constexpr PathVersion kCacheIdentifierVersions[] = {kPathVersion3, kPathVersion2};
constexpr PathVersion kCurrentPathVersion = kPathVersion3;

core::string ApplicationSpecificFolder(const core::string& base)
{
    if (base.empty())
        return core::string(kMemTempAlloc);
    core::string path(kMemTempAlloc);
    if (GetApplicationSpecificDataPathAppendix(base, path) || CreateDirectoryRecursive(path))
        return path;
    return core::string(kMemTempAlloc);
}
} // namespace

core::string GetAppDataPath()
{
    return AppendPathName(GetApplicationFolder(), "Data");
}

core::string GetStreamingAssetsPath()
{
    return AppendPathName(GetAppDataPath(), "Raw");
}

core::string GetPersistentDataPathApplicationSpecific()
{
    return ApplicationSpecificFolder(systeminfo::GetPersistentDataPath());
}

core::string GetTemporaryCachePathApplicationSpecific()
{
    return ApplicationSpecificFolder(systeminfo::GetTemporaryCachePath());
}

bool GetApplicationSpecificDataPathAppendix(core::string_ref base, core::string& path)
{
    for (PathVersion version : kDataPathVersions)
    {
        path = AppendPathName(base, GetApplicationSpecificDataPathAppendixForVersion(version));
        if (IsDirectoryCreated(path))
            return true;
    }
    path = AppendPathName(base, GetApplicationSpecificDataPathAppendixForVersion(kCurrentPathVersion));
    return false;
}

core::string GetApplicationSpecificDataPathAppendixForVersion(PathVersion)
{
    return core::string(kMemTempAlloc);
}

core::string GetDefaultApplicationIdentifierForCache()
{
    for (PathVersion version : kCacheIdentifierVersions)
    {
        core::string identifier = GetDefaultApplicationIdentifierForCacheForVersion(version);
        if (IsDirectoryCreated(identifier))
            return identifier;
    }
    return GetDefaultApplicationIdentifierForCacheForVersion(kCurrentPathVersion);
}

core::string GetDefaultApplicationIdentifierForCacheForVersion(PathVersion)
{
    return core::string("Shared", kMemTempAlloc);
}
