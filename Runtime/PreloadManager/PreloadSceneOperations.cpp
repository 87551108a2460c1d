#include "Runtime/PreloadManager/PreloadSceneOperations.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/PreloadResourceOperations.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/SceneManager/OxlenScene.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
class PreloadSceneOperations final : public ISceneOperations
{
public:
    AsyncOperation* QueueLoadScene(OxlenScene& scene, const core::string& levelFilePath,
                                   const InternalLoadSceneParameters& parameters,
                                   const core::string& debugName) override
    {
        LoadSceneOperation* operation =
            OXLEN_NEW(LoadSceneOperation, kMemSceneLoad)(kMemSceneLoad, scene, levelFilePath, parameters);
        operation->SetDebugName(debugName);
        GetPreloadManager().AddToQueue(operation);
        return operation;
    }
    AsyncOperation* QueueUnloadScene(int32_t sceneHandle, int32_t unloadOptions, const core::string& debugName) override
    {
        UnloadSceneOperation* operation =
            OXLEN_NEW(UnloadSceneOperation, kMemDefault)(kMemDefault, sceneHandle, unloadOptions, debugName);
        GetPreloadManager().AddToQueue(operation);
        return operation;
    }
    void QueueUnloadUnusedAssets() override
    {
        CreateUnloadUnusedAssetsOperation(true, false)->Release();
    }
    void WaitForAllAsyncOperationsToComplete() override { GetPreloadManager().WaitForAllAsyncOperationsToComplete(); }
};

PreloadSceneOperations s_SceneOperations;

void InstallAtStart(void*)
{
    InstallPreloadSceneOperations();
}

void RemoveAtShutdown(void*)
{
    RemovePreloadSceneOperations();
}

// After the scene manager starts, and gone before it.
RegisterRuntimeInitializeAndCleanup s_SceneOperationsLifetime(&InstallAtStart, &RemoveAtShutdown, 1);
} // namespace

void InstallPreloadSceneOperations()
{
    SetISceneOperations(&s_SceneOperations);
}

void RemovePreloadSceneOperations()
{
    // Queued operations end first: they still refer to the scenes.
    ReleasePreloadManager();
    if (GetISceneOperations() == &s_SceneOperations)
        SetISceneOperations(nullptr);
}
