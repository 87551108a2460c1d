#include "Runtime/PreloadManager/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/PreloadManager/LoadingClock.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"

const MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kMessageToScripts, TypeOf<int>());

namespace
{
profiling::Marker s_CollectGameObjectsMarker(profiling::kProfilerCategoryLoading, "CollectGameObjects", 0);
profiling::Marker s_UnloadSceneMarker(profiling::kProfilerCategoryLoading, "UnloadScene", 0);

bool IsSceneRoot(const GameObject& gameObject)
{
    const Transform* transform = gameObject.GetTransform();
    return !gameObject.IsPersistent() && !IsEditorOnlyObject(gameObject) && transform != nullptr &&
           transform->GetParent() == nullptr;
}

void InvokeSuspendPointHook()
{
    profiling::CallbacksProfiler<&GlobalCallbacks::suspendPointHook> sample("suspendPointHook.Invoke");
    GlobalCallbacks::Get().suspendPointHook.Invoke(true);
}
} // namespace

void SingleSceneLoadPre()
{
    // The on-screen keyboard, the video textures and the input reset are left out with the platform,
    // audio and input subsystems.
    InvokeSuspendPointHook();
    UnloadGameScene();
}

void CollectSceneGameObjectRoots(dynamic_array<int32_t>& ids)
{
    ProfilerMarkerScope sample(s_CollectGameObjectsMarker);
    core::hash_set<int32_t> kept;
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    dynamic_array<int32_t> all(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TypeOf<GameObject>(), all, false);
    for (const int32_t id : all)
    {
        const GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject != nullptr && IsSceneRoot(*gameObject) && kept.find(id) == kept.end())
            ids.push_back(id);
    }
}

void UnloadGameScene()
{
    const uint64_t start = LoadingClock::Now();
    {
        ProfilerMarkerScope sample(s_UnloadSceneMarker);
        RuntimeSceneManager& scenes = GetSceneManager();
        for (int32_t i = 0; i < scenes.GetSceneCount(); ++i)
        {
            OxlenScene* scene = scenes.GetSceneAt(i);
            if (scene->GetLoadingState() == OxlenScene::kLoaded)
                scene->SetLoadingState(OxlenScene::kUnloading);
        }
        dynamic_array<int32_t> roots(kMemTempAlloc);
        CollectSceneGameObjectRoots(roots);
        // Destroying one root may destroy others, and a destroyed root's children may have become
        // roots: the second pass takes what is left.
        for (const int32_t id : roots)
        {
            GameObject* gameObject = dynamic_cast<GameObject*>(Object::IDToPointer(id));
            if (gameObject != nullptr && IsSceneRoot(*gameObject))
                DestroyObjectHighLevel(gameObject);
        }
        for (const int32_t id : roots)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        }
        scenes.UnloadAllScenesWithoutDestroyingGameObjects(nullptr);
        ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::didDestroyWorld>::Invoke("didDestroyWorld.Invoke");
    }
    printf_console("UnloadTime: %f ms\n", LoadingClock::ToMilliseconds(LoadingClock::Now() - start));
}

void CleanupAfterLoad()
{
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::cleanupAfterLoad>::Invoke("cleanupAfterLoad.Invoke");
    // The render buffer pools, the device's render state, the renderers and the physics manager are
    // left out with the rendering and physics subsystems; the repeated-log state and the full
    // managed collection with the logging and scripting subsystems.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(DelayedCallManager::kCallAfterLoading);
    // Applying the quality level again is left out: the quality settings apply nothing yet.
}

void PostprocessScene(OxlenScene*) {}

void SingleSceneLoadPost(OxlenScene* scene, SceneLoadingMode mode)
{
    CleanupAfterLoad();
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
