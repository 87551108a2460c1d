#include "Runtime/PreloadManager/PreloadResourceOperations.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Resources/ResourceServices.h"
#include "Runtime/PreloadManager/LoadResourceOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
class PreloadResourceOperations final : public IResourceOperations
{
public:
    AsyncOperation* LoadResource(const core::string& path) override
    {
        return LoadResourceOperation::LoadResource(path);
    }
    AsyncOperation* CreateUnloadUnusedAssetsOperation(bool scanManagedReferences,
                                                      bool keepNonPersistentObjects) override
    {
        return ::CreateUnloadUnusedAssetsOperation(scanManagedReferences, keepNonPersistentObjects);
    }
};

PreloadResourceOperations s_ResourceOperations;

void InstallAtStart(void*)
{
    InstallPreloadResourceOperations();
}

void RemoveAtShutdown(void*)
{
    RemovePreloadResourceOperations();
}

RegisterRuntimeInitializeAndCleanup s_ResourceOperationsLifetime(&InstallAtStart, &RemoveAtShutdown, 1);
} // namespace

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool scanManagedReferences,
                                                                bool keepNonPersistentObjects)
{
    UnloadUnusedAssetsOperation* operation = OXLEN_NEW(UnloadUnusedAssetsOperation, kMemDefault)(
        kMemDefault, scanManagedReferences, keepNonPersistentObjects);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void InstallPreloadResourceOperations()
{
    SetIResourceOperations(&s_ResourceOperations);
}

void RemovePreloadResourceOperations()
{
    if (GetIResourceOperations() == &s_ResourceOperations)
        SetIResourceOperations(nullptr);
}
