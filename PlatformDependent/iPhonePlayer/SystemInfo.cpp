#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include <cstdio>

#include <sys/sysinfo.h>
#include <unistd.h>

#include "PlatformDependent/iPhonePlayer/HostCallouts.h"

namespace systeminfo
{
namespace
{
// The process's size and resident size in pages, from the kernel's per-process statistics.
bool ReadProcessPages(uint64_t& sizePages, uint64_t& residentPages)
{
    FILE* file = fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return false;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const bool read = fscanf(file, "%llu %llu", &size, &resident) == 2;
    fclose(file);
    sizePages = size;
    residentPages = resident;
    return read;
}

uint64_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? uint64_t(size) : 4096;
}
} // namespace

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

int GetPhysicalMemoryMB()
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    return int((uint64_t(info.totalram) * info.mem_unit) >> 20);
}

int GetUsedPhysicalMemoryMB()
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    return int((uint64_t(info.totalram - info.freeram) * info.mem_unit) >> 20);
}

int GetExecutableSizeMB()
{
    // The executable mappings of files: the program's and its libraries' code.
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return 0;
    uint64_t bytes = 0;
    char line[512];
    while (fgets(line, sizeof(line), maps) != nullptr)
    {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char permissions[5] = {};
        unsigned long long inode = 0;
        if (sscanf(line, "%llx-%llx %4s %*s %*s %llu", &start, &end, permissions, &inode) == 4 &&
            permissions[2] == 'x' && inode != 0 && end > start)
            bytes += end - start;
    }
    fclose(maps);
    return int(bytes >> 20);
}

uint64_t GetAppResidentMemorySize()
{
    uint64_t size = 0;
    uint64_t resident = 0;
    return ReadProcessPages(size, resident) ? resident * PageSize() : 0;
}

uint64_t GetAppCommittedMemorySize()
{
    uint64_t size = 0;
    uint64_t resident = 0;
    return ReadProcessPages(size, resident) ? size * PageSize() : 0;
}
core::string GetPersistentDataPath()
{
    return core::string(OxlenDocumentsDir(), kMemString);
}

core::string GetTemporaryCachePath()
{
    return core::string(OxlenCachesDir(), kMemString);
}
} // namespace systeminfo
