#include "PlatformDependent/iPhonePlayer/ApplicationFiles.h"

#include <link.h>

#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/FileManager.h"

namespace
{
struct ImageList
{
    const core::string* executable;
    dynamic_array<core::string>* paths;
};

int AddImage(dl_phdr_info* info, size_t, void* data)
{
    ImageList& list = *static_cast<ImageList*>(data);
    // The loader names the executable itself with an empty name.
    const char* name = info->dlpi_name;
    if (name != nullptr && *name != 0 && *list.executable != name)
        list.paths->push_back(core::string(name));
    return 0;
}
} // namespace

core::string GetApplicationExecutablePath()
{
    return core::string(apple::Bundle::GetMain()->GetExecutablePath().c_str());
}

int64_t GetApplicationExecutableFileSize()
{
    return apple::FileManager::GetDefault().GetFileSize(GetApplicationExecutablePath().c_str());
}

dynamic_array<core::string> GetLoadedDylibs()
{
    const core::string executable = GetApplicationExecutablePath();
    dynamic_array<core::string> paths(kMemDynamicArray);
    ImageList list = {&executable, &paths};
    dl_iterate_phdr(&AddImage, &list);
    return paths;
}

uint64_t GetLoadedDylibFileSize()
{
    uint64_t total = 0;
    for (const core::string& path : GetLoadedDylibs())
    {
        const int64_t size = apple::FileManager::GetDefault().GetFileSize(path.c_str());
        if (size > 0)
            total += uint64_t(size);
    }
    return total;
}
