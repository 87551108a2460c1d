#include "Modules/Profiler/MemorySnapshot/SystemMemoryRegions.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace memoryprofiling
{
namespace
{
SystemMemoryRegionType TypeOf(const char* permissions, const char* name)
{
    if (strncmp(name, "/dev/shm/", 9) == 0 || strncmp(name, "/memfd:", 7) == 0 || strncmp(name, "/SYSV", 5) == 0 ||
        strcmp(name, "[anon_shmem]") == 0)
        return kSystemMemoryRegionShared;
    if (strncmp(name, "/dev/", 5) == 0)
        return kSystemMemoryRegionDevice;
    if (name[0] == '/')
        return kSystemMemoryRegionMappedFile;
    return permissions[3] == 's' ? kSystemMemoryRegionShared : kSystemMemoryRegionPrivate;
}

bool IsAccessible(const char* permissions)
{
    return permissions[0] == 'r' || permissions[1] == 'w' || permissions[2] == 'x';
}
} // namespace

void GetCommittedMemoryRegions(dynamic_array<SystemMemoryRegion>& out)
{
    // smaps repeats each line of maps, followed by that mapping's page counts.
    FILE* file = fopen("/proc/self/smaps", "re");
    if (file == nullptr)
        return;
    char line[4096 + 256];
    SystemMemoryRegion* current = nullptr;
    while (fgets(line, sizeof(line), file) != nullptr)
    {
        uint64_t start = 0;
        uint64_t end = 0;
        char permissions[8] = {};
        int nameStart = 0;
        if (sscanf(line, "%" SCNx64 "-%" SCNx64 " %7s %*x %*x:%*x %*u %n", &start, &end, permissions, &nameStart) >=
                3 &&
            nameStart > 0)
        {
            current = nullptr;
            if (!IsAccessible(permissions) || end <= start)
                continue;
            char* name = line + nameStart;
            name[strcspn(name, "\n")] = '\0';
            SystemMemoryRegion& region = out.emplace_back(out.get_memory_label());
            region.address = start;
            region.size = end - start;
            region.type = TypeOf(permissions, name);
            region.name.assign(name);
            current = &region;
            continue;
        }
        unsigned long long residentKB = 0;
        if (current != nullptr && sscanf(line, "Rss: %llu kB", &residentKB) == 1)
            current->residentBytes = uint64_t(residentKB) * 1024;
    }
    fclose(file);
}

} // namespace memoryprofiling
