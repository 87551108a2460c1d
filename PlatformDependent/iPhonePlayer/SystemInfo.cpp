#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include <unistd.h>

namespace systeminfo
{
int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int>(count);
}
} // namespace systeminfo
