#include "Runtime/Serialize/ResourceImageGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ResourceImage.h"

void ResourceImageGroup::AddResourceImage(int slot, const core::string& path)
{
    if (slot < 0 || slot >= kResourceImageCount)
    {
        ErrorStringMsg("There is no resource image slot %d (for '%s')", slot, path.c_str());
        return;
    }
    OXLEN_DELETE(resourceImages[slot], kMemFile);
    resourceImages[slot] = OXLEN_NEW(ResourceImage, kMemFile)(path);
}

void ResourceImageGroup::Clear()
{
    for (ResourceImage*& image : resourceImages)
        OXLEN_DELETE(image, kMemFile);
}
