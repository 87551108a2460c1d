#pragma once
// The unloading operations of the preload manager. UnloadSceneOperation unloads a scene when it is
// integrated, in queue order behind the loads before it; it holds the scene's handle, not the scene,
// and does nothing when the scene is gone by then. UnloadUnusedAssetsOperation releases the
// serialized files nothing needs, then collects the unused assets on the main thread; the loading
// thread starts nothing else until it is integrated.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"

class UnloadSceneOperation final : public PreloadManagerOperation
{
public:
    UnloadSceneOperation(MemLabelId label, int32_t sceneHandle, int32_t unloadOptions, const core::string& debugName);

    void Perform() override {}
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_DebugName; }

private:
    ~UnloadSceneOperation() override = default;

    int32_t m_SceneHandle;
    int32_t m_UnloadOptions;
    core::string m_DebugName;
};

class UnloadUnusedAssetsOperation final : public PreloadManagerOperation
{
public:
    // The two arguments of the collection (GarbageCollectSharedAssets.h).
    UnloadUnusedAssetsOperation(MemLabelId label, bool scanManagedReferences, bool keepNonPersistentObjects)
        : PreloadManagerOperation(label), m_ScanManagedReferences(scanManagedReferences),
          m_KeepNonPersistentObjects(keepNonPersistentObjects)
    {
    }

    // Prints how many serialized files were released.
    void Perform() override;
    void IntegrateMainThread() override;
    bool GetAllowParallelExecution() override { return false; }
    core::string GetDebugName() override { return core::string("Garbage Collect Assets"); }

private:
    ~UnloadUnusedAssetsOperation() override = default;

    bool m_ScanManagedReferences;
    bool m_KeepNonPersistentObjects;
};
