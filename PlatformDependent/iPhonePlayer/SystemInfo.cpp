#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include <unistd.h>

namespace systeminfo
{
int GetRuntimePlatform()
{
    return 8;
}

core::string GetRuntimePlatformString()
{
    return core::string("iPhonePlayer");
}

core::string GetApplicationPackageName()
{
    return GetRuntimePlatformString();
}

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int>(count);
}
} // namespace systeminfo
