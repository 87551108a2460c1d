// The per-scene managers of every scene in the scene list live through asset collections; those
// of a scene that left the list do not. The scene manager is looked up at each collection, so the
// callback stays registered from start-up to shutdown whether a manager exists or not.
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
void MarkLevelGameManagerDependencies(GarbageCollectorThreadState& threadState)
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    if (scenes == nullptr)
        return;
    for (int32_t i = 0; i < scenes->GetSceneCount(); ++i)
    {
        const OxlenScene* scene = scenes->GetSceneAt(i);
        for (int slot = OxlenScene::kFirstLevelGameManagerSlot;
             slot < OxlenScene::kFirstLevelGameManagerSlot + OxlenScene::kLevelGameManagerCount; ++slot)
            MarkInstanceIDAsRoot(scene->GetLevelGameManagerID(slot), threadState);
    }
}

void RegisterSceneManagerMarking(void*)
{
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(&MarkLevelGameManagerDependencies);
}

void UnregisterSceneManagerMarking(void*)
{
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(&MarkLevelGameManagerDependencies);
}

RegisterRuntimeInitializeAndCleanup s_SceneManagerMarking(&RegisterSceneManagerMarking, &UnregisterSceneManagerMarking);
} // namespace
