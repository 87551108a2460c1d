#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

#include "PlatformDependent/iPhonePlayer/HostCallouts.h"

core::string LocalFileSystemiPhone::GetApplicationPath()
{
    return core::string(OxlenDataBundleDir(), kMemTempAlloc);
}

core::string LocalFileSystemiPhone::GetApplicationFolder()
{
    return GetApplicationPath();
}

core::string LocalFileSystemiPhone::GetUserAppCacheFolder()
{
    return core::string(OxlenCachesDir(), kMemTempAlloc);
}

core::string LocalFileSystemiPhone::GetUserAppDataFolder()
{
    return core::string(OxlenLibraryDir(), kMemTempAlloc);
}
