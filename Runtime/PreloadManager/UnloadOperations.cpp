#include "Runtime/PreloadManager/UnloadOperations.h"

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"

UnloadSceneOperation::UnloadSceneOperation(MemLabelId label, int32_t sceneHandle, int32_t unloadOptions,
                                           const core::string& debugName)
    : PreloadManagerOperation(label), m_SceneHandle(sceneHandle), m_UnloadOptions(unloadOptions),
      m_DebugName(debugName, label)
{
}

void UnloadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    if (OxlenScene* scene = scenes != nullptr ? scenes->GetScene(m_SceneHandle) : nullptr)
    {
        scenes->UnloadSceneInternal(scene, m_UnloadOptions);
        scenes->RemoveAndDeleteScene(scene);
    }
    m_Progress = 1.0f;
    m_SceneHandle = 0;
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadNonDirtyStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GarbageCollectSharedAssets(m_ScanManagedReferences, m_KeepNonPersistentObjects);
    m_Progress = 1.0f;
}
