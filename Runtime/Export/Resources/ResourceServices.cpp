#include "Runtime/Export/Resources/ResourceServices.h"

namespace
{
IResourceManager* s_ResourceManager = nullptr;
} // namespace

IResourceManager* GetIResourceManager()
{
    return s_ResourceManager;
}

void SetIResourceManager(IResourceManager* manager)
{
    s_ResourceManager = manager;
}
