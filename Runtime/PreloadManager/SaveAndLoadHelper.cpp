#include "Runtime/PreloadManager/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"

const MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kMessageToScripts, TypeOf<int>());

namespace
{

void InvokeSuspendPointHook()
{
    profiling::CallbacksProfiler<&GlobalCallbacks::suspendPointHook> sample("suspendPointHook.Invoke");
    GlobalCallbacks::Get().suspendPointHook.Invoke(true);
}
} // namespace

void SingleSceneLoadPre()
{
    InvokeSuspendPointHook();
    RuntimeSceneManager& scenes = GetSceneManager();
    // The loaded scenes' roots, by id: destroying one may destroy others.
    dynamic_array<int32_t> roots(kMemTempAlloc);
    for (int32_t i = 0; i < scenes.GetSceneCount(); ++i)
    {
        OxlenScene* scene = scenes.GetSceneAt(i);
        if (!scene->IsLoaded())
            continue;
        for (Transform* root : scene->GetRoots())
        {
            if (GameObject* gameObject = root->GetGameObjectPtr())
                roots.push_back(gameObject->GetInstanceID());
        }
    }
    // The scene being loaded stays in the list; the others leave it with their managers.
    scenes.UnloadAllScenesWithoutDestroyingGameObjects(nullptr);
    for (const int32_t id : roots)
    {
        if (Object* gameObject = Object::IDToPointer(id))
            DestroyObjectHighLevel(gameObject, false);
    }
}

void SingleSceneLoadPost(OxlenScene* scene, SceneLoadingMode mode)
{
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::cleanupAfterLoad>::Invoke("cleanupAfterLoad.Invoke");
    InvokeSuspendPointHook();
    if (mode != kSceneLoadFirstScene)
    {
        MessageData data;
        data.SetData(int(scene != nullptr ? scene->GetBuildIndex() : -1), TypeOf<int>());
        SendMessageToEveryone(kLevelWasLoaded, data);
    }
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::resetRandomAfterSceneLoad>::Invoke(
        "resetRandomAfterSceneLoad.Invoke");
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingScene();
}
