#include "Runtime/Export/Resources/ResourceServices.h"

namespace
{
IResourceManager* s_ResourceManager = nullptr;
IResourceOperations* s_ResourceOperations = nullptr;
} // namespace

IResourceManager* GetIResourceManager()
{
    return s_ResourceManager;
}

void SetIResourceManager(IResourceManager* manager)
{
    s_ResourceManager = manager;
}

IResourceOperations* GetIResourceOperations()
{
    return s_ResourceOperations;
}

void SetIResourceOperations(IResourceOperations* operations)
{
    s_ResourceOperations = operations;
}
