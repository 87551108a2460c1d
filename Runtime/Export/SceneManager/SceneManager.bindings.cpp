#include "Runtime/Export/SceneManager/SceneManager.bindings.h"

#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace Marshalling;

// A scene as scripts pass it by reference.
struct Scene__
{
    int32_t m_Handle;
};

ISceneManager* SceneManagerFor(const char* operation, ScriptingExceptionPtr* exception)
{
    ISceneManager* manager = GetISceneManager();
    if (manager == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(operation);
    return manager;
}

IBuildSettings* BuildSettingsFor(const char* operation, ScriptingExceptionPtr* exception)
{
    IBuildSettings* settings = GetIBuildSettings();
    if (settings == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(operation);
    return settings;
}

// The scene of the handle; null for an unknown handle or without the scene manager (whose absence is
// left in the slot).
IScene* SceneFor(int handle, const char* operation, ScriptingExceptionPtr* exception)
{
    ISceneManager* manager = SceneManagerFor(operation, exception);
    return manager != nullptr ? manager->GetScene(handle) : nullptr;
}

int HandleOf(const IScene* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

ScriptingStringPtr NewString(const core::string& text)
{
    return scripting_string_new(text.c_str(), static_cast<unsigned>(text.size()));
}

// An operation for scripts as a managed OxlenEngine.AsyncOperation; the operation is released when
// no managed object could take it.
ScriptingObjectPtr WrapForScripts(AsyncOperation* operation)
{
    ScriptingObjectPtr managed = WrapAsyncOperationForScripts(operation, GetCoreScriptingClasses().asyncOperation);
    if (managed == nullptr && operation != nullptr)
        operation->Release();
    return managed;
}

// ---- OxlenEngine.SceneManagement.Scene ----

template <typename Result, typename Native>
Result SceneQuery(const char* memberName, Native native)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    const Result result = native(&exception);
    RaiseIfSet(exception);
    return result;
}

unsigned char Scene_CUSTOM_IsValidInternal(int handle)
{
    return SceneQuery<bool>("IsValidInternal", [&](ScriptingExceptionPtr* exception)
                            { return SceneBindings::IsValidInternal(handle, exception); });
}

ScriptingBackendNativeStringPtrOpaque* Scene_CUSTOM_GetPathInternal(int handle)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetPathInternal");
    ScriptingStringPtr result;
    StoreReference(result, SceneBindings::GetPathInternal(handle, &exception));
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

void Scene_CUSTOM_SetPathAndGUIDInternal(int handle, ScriptingBackendNativeStringPtrOpaque* path_,
                                         ScriptingBackendNativeStringPtrOpaque* guid_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetPathAndGUIDInternal");
    {
        StringMarshaller path(path_);
        StringMarshaller guid(guid_);
        SceneBindings::SetPathAndGUIDInternal(handle, path.GetString(), guid.GetString(), &exception);
    }
    RaiseIfSet(exception);
}

ScriptingBackendNativeStringPtrOpaque* Scene_CUSTOM_GetNameInternal(int handle)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetNameInternal");
    ScriptingStringPtr result;
    StoreReference(result, SceneBindings::GetNameInternal(handle, &exception));
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

void Scene_CUSTOM_SetNameInternal(int handle, ScriptingBackendNativeStringPtrOpaque* name_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetNameInternal");
    {
        StringMarshaller name(name_);
        SceneBindings::SetNameInternal(handle, name.GetString(), &exception);
    }
    RaiseIfSet(exception);
}

ScriptingBackendNativeStringPtrOpaque* Scene_CUSTOM_GetGUIDInternal(int handle)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetGUIDInternal");
    ScriptingStringPtr result;
    {
        const core::string guid = SceneBindings::GetGUIDInternal(handle, &exception);
        if (!exception.IsSet())
            StoreReference(result, NewString(guid));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

unsigned char Scene_CUSTOM_IsSubScene(int handle)
{
    return SceneQuery<bool>("IsSubScene", [&](ScriptingExceptionPtr* exception)
                            { return SceneBindings::IsSubScene(handle, exception); });
}

void Scene_CUSTOM_SetIsSubScene(int handle, unsigned char value)
{
    SceneQuery<bool>("SetIsSubScene",
                     [&](ScriptingExceptionPtr* exception)
                     {
                         SceneBindings::SetIsSubScene(handle, value != 0, exception);
                         return true;
                     });
}

unsigned char Scene_CUSTOM_GetIsLoadedInternal(int handle)
{
    return SceneQuery<bool>("GetIsLoadedInternal", [&](ScriptingExceptionPtr* exception)
                            { return SceneBindings::GetIsLoadedInternal(handle, exception); });
}

int Scene_CUSTOM_GetLoadingStateInternal(int handle)
{
    return SceneQuery<int>("GetLoadingStateInternal", [&](ScriptingExceptionPtr* exception)
                           { return SceneBindings::GetLoadingStateInternal(handle, exception); });
}

unsigned char Scene_CUSTOM_GetIsDirtyInternal(int handle)
{
    OXLEN_SCRIPTING_GUARD("GetIsDirtyInternal");
    return SceneBindings::GetIsDirtyInternal(handle);
}

int Scene_CUSTOM_GetDirtyID(int handle)
{
    OXLEN_SCRIPTING_GUARD("GetDirtyID");
    return SceneBindings::GetDirtyID(handle);
}

int Scene_CUSTOM_GetBuildIndexInternal(int handle)
{
    return SceneQuery<int>("GetBuildIndexInternal", [&](ScriptingExceptionPtr* exception)
                           { return SceneBindings::GetBuildIndexInternal(handle, exception); });
}

int Scene_CUSTOM_GetRootCountInternal(int handle)
{
    return SceneQuery<int>("GetRootCountInternal", [&](ScriptingExceptionPtr* exception)
                           { return SceneBindings::GetRootCountInternal(handle, exception); });
}

void Scene_CUSTOM_GetRootGameObjectsInternal(int handle, ScriptingBackendNativeObjectPtrOpaque* list)
{
    SceneQuery<bool>("GetRootGameObjectsInternal",
                     [&](ScriptingExceptionPtr* exception)
                     {
                         SceneBindings::GetRootGameObjectsInternal(handle, ScriptingObjectPtr(list), exception);
                         return true;
                     });
}

// ---- OxlenEngine.SceneManagement.SceneManager and SceneManagerAPIInternal ----

int SceneManager_CUSTOM_get_sceneCount()
{
    return SceneQuery<int>("get_sceneCount", [](ScriptingExceptionPtr* exception)
                           { return SceneManagerBindings::GetSceneCount(exception); });
}

int SceneManager_CUSTOM_get_loadedSceneCount()
{
    return SceneQuery<int>("get_loadedSceneCount", [](ScriptingExceptionPtr* exception)
                           { return SceneManagerBindings::GetLoadedSceneCount(exception); });
}

int SceneManagerAPIInternal_CUSTOM_GetNumScenesInBuildSettings()
{
    return SceneQuery<int>("GetNumScenesInBuildSettings", [](ScriptingExceptionPtr* exception)
                           { return SceneManagerBindings::GetNumScenesInBuildSettings(exception); });
}

void SceneManager_CUSTOM_GetActiveScene_Injected(Scene__& ret)
{
    ret.m_Handle = SceneQuery<int>("GetActiveScene", [](ScriptingExceptionPtr* exception)
                                   { return SceneManagerBindings::GetActiveScene(exception); });
}

unsigned char SceneManager_CUSTOM_CanSetAsActiveScene_Injected(const Scene__& scene)
{
    return SceneQuery<bool>("CanSetAsActiveScene", [&](ScriptingExceptionPtr* exception)
                            { return SceneManagerBindings::CanSetAsActiveScene(scene.m_Handle, exception); });
}

unsigned char SceneManager_CUSTOM_SetActiveScene_Injected(const Scene__& scene)
{
    return SceneQuery<bool>("SetActiveScene", [&](ScriptingExceptionPtr* exception)
                            { return SceneManagerBindings::SetActiveScene(scene.m_Handle, exception); });
}

template <int (*Find)(const core::string&, ScriptingExceptionPtr*)>
void FindSceneByText(const char* memberName, ScriptingBackendNativeStringPtrOpaque* text_, Scene__& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    {
        StringMarshaller text(text_);
        ret.m_Handle = Find(text.GetString(), &exception);
    }
    RaiseIfSet(exception);
}

void SceneManager_CUSTOM_GetSceneByPath_Injected(ScriptingBackendNativeStringPtrOpaque* scenePath, Scene__& ret)
{
    FindSceneByText<&SceneManagerBindings::GetSceneByPath>("GetSceneByPath", scenePath, ret);
}

void SceneManager_CUSTOM_GetSceneByName_Injected(ScriptingBackendNativeStringPtrOpaque* name, Scene__& ret)
{
    FindSceneByText<&SceneManagerBindings::GetSceneByName>("GetSceneByName", name, ret);
}

void SceneManagerAPIInternal_CUSTOM_GetSceneByBuildIndex_Injected(int buildIndex, Scene__& ret)
{
    ret.m_Handle = SceneQuery<int>("GetSceneByBuildIndex", [&](ScriptingExceptionPtr* exception)
                                   { return SceneManagerBindings::GetSceneByBuildIndex(buildIndex, exception); });
}

void SceneManager_CUSTOM_GetSceneAt_Injected(int index, Scene__& ret)
{
    ret.m_Handle = SceneQuery<int>("GetSceneAt", [&](ScriptingExceptionPtr* exception)
                                   { return SceneManagerBindings::GetSceneAt(index, exception); });
}

ScriptingBackendNativeObjectPtrOpaque* SceneManagerAPIInternal_CUSTOM_LoadSceneAsyncNameIndexInternal_Injected(
    ScriptingBackendNativeStringPtrOpaque* sceneName_, int sceneBuildIndex, const LoadSceneParameters& parameters,
    unsigned char mustCompleteNextFrame)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("LoadSceneAsyncNameIndexInternal");
    ScriptingObjectPtr result;
    {
        StringMarshaller sceneName(sceneName_);
        StoreReference(result,
                       SceneManagerBindings::LoadSceneAsyncNameIndexInternal(
                           sceneName.GetString(), sceneBuildIndex, parameters, mustCompleteNextFrame != 0, &exception));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

void SceneManager_CUSTOM_CreateScene_Injected(ScriptingBackendNativeStringPtrOpaque* sceneName_,
                                              const CreateSceneParameters& parameters, Scene__& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CreateScene");
    if (sceneName_ == nullptr)
    {
        // Unlike every other name, a null one is no empty one here.
        exception = Scripting::CreateArgumentNullException("sceneName");
    }
    else
    {
        StringMarshaller sceneName(sceneName_);
        ret.m_Handle = SceneManagerBindings::CreateScene(sceneName.GetString(), parameters, &exception);
    }
    RaiseIfSet(exception);
}

unsigned char SceneManager_CUSTOM_UnloadSceneInternal_Injected(const Scene__& scene, int options)
{
    return SceneQuery<bool>("UnloadSceneInternal", [&](ScriptingExceptionPtr* exception)
                            { return SceneManagerBindings::UnloadSceneInternal(scene.m_Handle, options, exception); });
}

ScriptingBackendNativeObjectPtrOpaque* SceneManager_CUSTOM_UnloadSceneAsyncInternal_Injected(const Scene__& scene,
                                                                                             int options)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("UnloadSceneAsyncInternal");
    ScriptingObjectPtr result;
    StoreReference(result, SceneManagerBindings::UnloadSceneAsyncInternal(scene.m_Handle, options, &exception));
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

ScriptingBackendNativeObjectPtrOpaque*
SceneManagerAPIInternal_CUSTOM_UnloadSceneNameIndexInternal(ScriptingBackendNativeStringPtrOpaque* sceneName_,
                                                            int sceneBuildIndex, unsigned char immediately, int options,
                                                            unsigned char& outSuccess)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("UnloadSceneNameIndexInternal");
    ScriptingObjectPtr result;
    {
        StringMarshaller sceneName(sceneName_);
        bool success = false;
        StoreReference(result, SceneManagerBindings::UnloadSceneNameIndexInternal(sceneName.GetString(),
                                                                                  sceneBuildIndex, immediately != 0,
                                                                                  options, &success, &exception));
        outSuccess = success;
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

void SceneManager_CUSTOM_MergeScenes_Injected(const Scene__& sourceScene, const Scene__& destinationScene)
{
    SceneQuery<bool>("MergeScenes",
                     [&](ScriptingExceptionPtr* exception)
                     {
                         SceneManagerBindings::MergeScenes(sourceScene.m_Handle, destinationScene.m_Handle, exception);
                         return true;
                     });
}

void SceneManager_CUSTOM_MoveGameObjectToScene_Injected(ScriptingBackendNativeObjectPtrOpaque* go_,
                                                        const Scene__& scene)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("MoveGameObjectToScene");
    {
        EngineObjectHolder<GameObject> go(go_);
        if (GameObject* gameObject = go.Resolve())
            SceneManagerBindings::MoveGameObjectToScene(*gameObject, scene.m_Handle, &exception);
        else
            exception = Scripting::CreateArgumentNullException("go");
    }
    RaiseIfSet(exception);
}

// ---- OxlenEngine.SceneManagement.SceneUtility ----

ScriptingBackendNativeStringPtrOpaque* SceneUtility_CUSTOM_GetScenePathByBuildIndex(int buildIndex)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetScenePathByBuildIndex");
    ScriptingStringPtr result;
    {
        const core::string path = SceneUtilityBindings::GetScenePathByBuildIndex(buildIndex, &exception);
        if (!exception.IsSet())
            StoreReference(result, NewString(path));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

int SceneUtility_CUSTOM_GetBuildIndexByScenePath(ScriptingBackendNativeStringPtrOpaque* scenePath_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetBuildIndexByScenePath");
    int result = -1;
    {
        StringMarshaller scenePath(scenePath_);
        result = SceneUtilityBindings::GetBuildIndexByScenePath(scenePath.GetString(), &exception);
    }
    RaiseIfSet(exception);
    return result;
}

// ---- OxlenEngine.AsyncOperation ----

// static void AsyncOperation.InternalDestroy(IntPtr ptr); the finalizer's call: no guard.
void AsyncOperation_CUSTOM_InternalDestroy(void* ptr)
{
    AsyncOperationBindings::InternalDestroy(static_cast<AsyncOperation*>(ptr));
}

const InternalCallEntry kSceneManagerBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::IsValidInternal", Scene_CUSTOM_IsValidInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetPathInternal", Scene_CUSTOM_GetPathInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::SetPathAndGUIDInternal",
                        Scene_CUSTOM_SetPathAndGUIDInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetNameInternal", Scene_CUSTOM_GetNameInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::SetNameInternal", Scene_CUSTOM_SetNameInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetGUIDInternal", Scene_CUSTOM_GetGUIDInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::IsSubScene", Scene_CUSTOM_IsSubScene),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::SetIsSubScene", Scene_CUSTOM_SetIsSubScene),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetIsLoadedInternal", Scene_CUSTOM_GetIsLoadedInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetLoadingStateInternal",
                        Scene_CUSTOM_GetLoadingStateInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetIsDirtyInternal", Scene_CUSTOM_GetIsDirtyInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetDirtyID", Scene_CUSTOM_GetDirtyID),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetBuildIndexInternal", Scene_CUSTOM_GetBuildIndexInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetRootCountInternal", Scene_CUSTOM_GetRootCountInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.Scene::GetRootGameObjectsInternal",
                        Scene_CUSTOM_GetRootGameObjectsInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::get_sceneCount", SceneManager_CUSTOM_get_sceneCount),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::get_loadedSceneCount",
                        SceneManager_CUSTOM_get_loadedSceneCount),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManagerAPIInternal::GetNumScenesInBuildSettings",
                        SceneManagerAPIInternal_CUSTOM_GetNumScenesInBuildSettings),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::GetActiveScene_Injected",
                        SceneManager_CUSTOM_GetActiveScene_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::CanSetAsActiveScene_Injected",
                        SceneManager_CUSTOM_CanSetAsActiveScene_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::SetActiveScene_Injected",
                        SceneManager_CUSTOM_SetActiveScene_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::GetSceneByPath_Injected",
                        SceneManager_CUSTOM_GetSceneByPath_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::GetSceneByName_Injected",
                        SceneManager_CUSTOM_GetSceneByName_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManagerAPIInternal::GetSceneByBuildIndex_Injected",
                        SceneManagerAPIInternal_CUSTOM_GetSceneByBuildIndex_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::GetSceneAt_Injected",
                        SceneManager_CUSTOM_GetSceneAt_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManagerAPIInternal::LoadSceneAsyncNameIndexInternal_Injected",
                        SceneManagerAPIInternal_CUSTOM_LoadSceneAsyncNameIndexInternal_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::CreateScene_Injected",
                        SceneManager_CUSTOM_CreateScene_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::UnloadSceneInternal_Injected",
                        SceneManager_CUSTOM_UnloadSceneInternal_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::UnloadSceneAsyncInternal_Injected",
                        SceneManager_CUSTOM_UnloadSceneAsyncInternal_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManagerAPIInternal::UnloadSceneNameIndexInternal",
                        SceneManagerAPIInternal_CUSTOM_UnloadSceneNameIndexInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::MergeScenes_Injected",
                        SceneManager_CUSTOM_MergeScenes_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneManager::MoveGameObjectToScene_Injected",
                        SceneManager_CUSTOM_MoveGameObjectToScene_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneUtility::GetScenePathByBuildIndex",
                        SceneUtility_CUSTOM_GetScenePathByBuildIndex),
    OXLEN_INTERNAL_CALL("OxlenEngine.SceneManagement.SceneUtility::GetBuildIndexByScenePath",
                        SceneUtility_CUSTOM_GetBuildIndexByScenePath),
    OXLEN_INTERNAL_CALL("OxlenEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy),
};
} // namespace

namespace SceneBindings
{
bool IsValidInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    return handle != 0 && SceneFor(handle, "Scene.IsValid", exception) != nullptr;
}

ScriptingStringPtr GetPathInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.path", exception);
    return scene != nullptr ? NewString(scene->GetPath()) : ScriptingStringPtr();
}

void SetPathAndGUIDInternal(int handle, const core::string& path, const core::string& guidText,
                            ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    if (IScene* scene = SceneFor(handle, "Scene.SetPathAndGUID", exception))
        scene->SetPathAndGUID(path, StringToGUID(guidText));
}

ScriptingStringPtr GetNameInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.name", exception);
    return scene != nullptr ? NewString(scene->GetName()) : ScriptingStringPtr();
}

void SetNameInternal(int handle, const core::string& name, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.name", exception);
    if (scene == nullptr)
        return;
    const core::string path = scene->GetPath();
    if (!path.empty())
    {
        *exception = Scripting::CreateInvalidOperationException(
            "Setting a name on a saved scene is not allowed (the filename is used as name). Scene: '%s'", path.c_str());
        return;
    }
    scene->SetName(name);
}

core::string GetGUIDInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.guid", exception);
    return GUIDToString(scene != nullptr ? scene->GetGUID() : OxlenGUID(), kMemString);
}

bool IsSubScene(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.isSubScene", exception);
    return scene == nullptr || scene->IsSubScene();
}

void SetIsSubScene(int handle, bool subScene, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    if (IScene* scene = SceneFor(handle, "Scene.isSubScene", exception))
        scene->SetIsSubScene(subScene);
}

bool GetIsLoadedInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.isLoaded", exception);
    return scene != nullptr && scene->GetLoadingState() == kSceneLoaded;
}

int GetLoadingStateInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.loadingState", exception);
    return scene != nullptr ? scene->GetLoadingState() : kSceneNotLoaded;
}

bool GetIsDirtyInternal(int)
{
    return false;
}

int GetDirtyID(int)
{
    return 0;
}

int GetBuildIndexInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.buildIndex", exception);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

int GetRootCountInternal(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.rootCount", exception);
    return scene != nullptr ? scene->GetRootCount() : 0;
}

void GetRootGameObjectsInternal(int handle, ScriptingObjectPtr list, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IScene* scene = SceneFor(handle, "Scene.GetRootGameObjects", exception);
    if (exception->IsSet() || list == nullptr)
        return;
    ManagedListLayout& layout = ManagedListLayoutOf(list);
    if (scene == nullptr)
    {
        layout.size = 0;
        return;
    }
    dynamic_array<Transform*> roots(kMemTempAlloc);
    scene->GetRoots(roots);
    ScriptingArrayPtr items(layout.items.GetBackendPointer());
    const uint32_t capacity = scripting_array_length_safe(items);
    int32_t stored = 0;
    for (Transform* root : roots)
    {
        GameObject* gameObject = root != nullptr ? root->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || uint32_t(stored) >= capacity)
            continue;
        Scripting::SetScriptingArrayObjectElementImpl(items, stored++, Scripting::ScriptingWrapperFor(gameObject));
    }
    layout.size = stored;
    ++layout.version;
}
} // namespace SceneBindings

namespace SceneManagerBindings
{
int GetSceneCount(ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.sceneCount", exception);
    return manager != nullptr ? manager->GetSceneCount() : 0;
}

int GetLoadedSceneCount(ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.loadedSceneCount", exception);
    return manager != nullptr ? manager->GetLoadedSceneCount() : 0;
}

int GetNumScenesInBuildSettings(ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IBuildSettings* settings = BuildSettingsFor("SceneManager.sceneCountInBuildSettings", exception);
    return settings != nullptr ? settings->GetSceneCount() : 0;
}

int GetActiveScene(ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.GetActiveScene", exception);
    return manager != nullptr ? HandleOf(manager->GetActiveScene()) : 0;
}

bool CanSetAsActiveScene(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.SetActiveScene", exception);
    return manager != nullptr && manager->CanSetAsActiveScene(manager->GetScene(handle), nullptr);
}

bool SetActiveScene(int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.SetActiveScene", exception);
    if (manager == nullptr)
        return false;
    IScene* scene = manager->GetScene(handle);
    core::string reason;
    if (manager->CanSetAsActiveScene(scene, &reason))
        return scene != nullptr && manager->SetActiveScene(*scene);
    if (!reason.empty())
        *exception = Scripting::CreateArgumentException("%s", reason.c_str());
    return false;
}

int GetSceneByPath(const core::string& path, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.GetSceneByPath", exception);
    return manager != nullptr ? HandleOf(manager->FindSceneByPath(path)) : 0;
}

int GetSceneByName(const core::string& name, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.GetSceneByName", exception);
    return manager != nullptr ? HandleOf(manager->FindSceneByName(name)) : 0;
}

int GetSceneByBuildIndex(int buildIndex, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IBuildSettings* settings = BuildSettingsFor("SceneManager.GetSceneByBuildIndex", exception);
    if (settings == nullptr)
        return 0;
    if (buildIndex < 0 || buildIndex >= settings->GetSceneCount())
    {
        *exception = Scripting::CreateArgumentException(
            "GetSceneByBuildIndex: Invalid build index: %d\nTo add a scene to the build settings use the menu "
            "File->Build Settings...",
            buildIndex);
        return 0;
    }
    ISceneManager* manager = SceneManagerFor("SceneManager.GetSceneByBuildIndex", exception);
    return manager != nullptr ? HandleOf(manager->FindSceneByBuildIndex(buildIndex)) : 0;
}

int GetSceneAt(int index, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.GetSceneAt", exception);
    if (manager == nullptr)
        return 0;
    if (index < 0 || index >= manager->GetSceneCount())
    {
        *exception = Scripting::CreateOutOfRangeException("Scene index \"%d\" is out of range.", index);
        return 0;
    }
    return HandleOf(manager->GetSceneAt(index));
}

ScriptingObjectPtr LoadSceneAsyncNameIndexInternal(const core::string& name, int buildIndex,
                                                   const LoadSceneParameters& parameters, bool mustCompleteNextFrame,
                                                   ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.LoadScene", exception);
    if (manager == nullptr)
        return ScriptingObjectPtr();
    return WrapForScripts(
        manager->LoadSceneAsyncByNameOrBuildIndex(name, buildIndex, parameters, mustCompleteNextFrame));
}

int CreateScene(const core::string& name, const CreateSceneParameters& parameters, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.CreateScene", exception);
    if (manager == nullptr)
        return 0;
    if (name.empty())
    {
        *exception = Scripting::CreateArgumentException("The input scene name cannot be empty");
        return 0;
    }
    if (manager->FindSceneByName(name) != nullptr)
    {
        *exception = Scripting::CreateArgumentException("Scene with name \"%s\" already exists", name.c_str());
        return 0;
    }
    IScene* scene = manager->CreateScene(parameters);
    if (scene == nullptr)
        return 0;
    scene->SetName(name);
    return scene->GetHandle();
}

bool UnloadSceneInternal(int handle, int options, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.UnloadScene", exception);
    if (manager == nullptr)
        return false;
    IScene* scene = manager->GetScene(handle);
    if (scene == nullptr)
    {
        *exception = Scripting::CreateArgumentException("Scene to unload is invalid");
        return false;
    }
    return manager->UnloadScene(*scene, options);
}

// The asynchronous unload of a found scene, unless the scene manager refuses it.
ScriptingObjectPtr StartUnloadAsync(ISceneManager& manager, IScene& scene, int options,
                                    ScriptingExceptionPtr* exception)
{
    core::string reason;
    if (!manager.CanUnloadSceneThroughSceneManagerAPI(scene, &reason))
    {
        *exception = Scripting::CreateInvalidOperationException("%s", reason.c_str());
        return ScriptingObjectPtr();
    }
    return WrapForScripts(manager.UnloadSceneAsync(scene, options));
}

ScriptingObjectPtr UnloadSceneAsyncInternal(int handle, int options, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.UnloadSceneAsync", exception);
    if (manager == nullptr)
        return ScriptingObjectPtr();
    IScene* scene = manager->GetScene(handle);
    if (scene == nullptr)
    {
        *exception = Scripting::CreateArgumentException("Scene to unload is invalid");
        return ScriptingObjectPtr();
    }
    return StartUnloadAsync(*manager, *scene, options, exception);
}

ScriptingObjectPtr UnloadSceneNameIndexInternal(const core::string& name, int buildIndex, bool immediately, int options,
                                                bool* outSuccess, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    *outSuccess = false;
    if (immediately && (GetExecutionRestrictions() & kRestrictImmediateDestroy) != 0)
    {
        *exception = Scripting::CreateInvalidOperationException(
            "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
        return ScriptingObjectPtr();
    }
    ISceneManager* manager = SceneManagerFor("SceneManager.UnloadScene", exception);
    if (manager == nullptr)
        return ScriptingObjectPtr();
    IScene* scene = nullptr;
    if (buildIndex != -1)
        scene = manager->FindSceneByBuildIndex(buildIndex);
    else if (name.find('/') == core::string::npos)
        scene = manager->FindSceneByName(name);
    else if (IBuildSettings* settings = BuildSettingsFor("SceneManager.UnloadScene", exception))
        scene = manager->FindSceneByPath(settings->ConvertDisplayScenePathToScenePath(name));
    else
        return ScriptingObjectPtr();
    if (scene == nullptr)
    {
        *exception = Scripting::CreateArgumentException("Scene to unload is invalid");
        return ScriptingObjectPtr();
    }
    core::string reason;
    if (!manager->CanUnloadSceneThroughSceneManagerAPI(*scene, &reason))
    {
        *exception = Scripting::CreateInvalidOperationException("%s", reason.c_str());
        return ScriptingObjectPtr();
    }
    if (immediately)
    {
        *outSuccess = manager->UnloadScene(*scene, options);
        return ScriptingObjectPtr();
    }
    ScriptingObjectPtr operation = WrapForScripts(manager->UnloadSceneAsync(*scene, options));
    *outSuccess = operation != nullptr;
    return operation;
}

void MergeScenes(int sourceHandle, int destinationHandle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.MergeScenes", exception);
    if (manager == nullptr)
        return;
    IScene* destination = manager->GetScene(destinationHandle);
    if (destination == nullptr)
    {
        *exception = Scripting::CreateArgumentException("DestinationScene is invalid");
        return;
    }
    if (destination->GetLoadingState() != kSceneLoaded)
    {
        *exception = Scripting::CreateArgumentException("Destination scene is not loaded");
        return;
    }
    IScene* source = manager->GetScene(sourceHandle);
    if (source == nullptr)
    {
        *exception = Scripting::CreateArgumentException("Source scene is invalid");
        return;
    }
    if (source->GetLoadingState() != kSceneLoaded)
    {
        *exception = Scripting::CreateArgumentException("Source scene is not loaded");
        return;
    }
    if (source != destination)
        manager->MergeScenes(*source, *destination);
}

void MoveGameObjectToScene(GameObject& gameObject, int handle, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    ISceneManager* manager = SceneManagerFor("SceneManager.MoveGameObjectToScene", exception);
    if (manager == nullptr)
        return;
    IScene* destination = manager->GetScene(handle);
    const char* refusal = nullptr;
    Transform* transform = gameObject.GetTransform();
    if (destination == nullptr)
        refusal = "Destination scene is not valid";
    else if (destination->GetLoadingState() == kSceneUnloading)
        refusal = "Destination scene is being unloaded";
    else if (destination->GetLoadingState() == kSceneNotLoaded)
        refusal = "Destination scene is not loaded";
    else if (transform == nullptr || transform->GetParent() != nullptr)
        refusal = "Gameobject is not a root in a scene";
    if (refusal != nullptr)
    {
        *exception = Scripting::CreateArgumentException("%s", refusal);
        return;
    }
    IScene* current = manager->GetSceneOf(gameObject);
    if (current == destination)
        return;
    if (current != nullptr)
        current->RemoveRootFromScene(*transform, true);
    destination->AddRootToScene(*transform);
    manager->OnGameObjectChangedScene(gameObject, destination, current);
}
} // namespace SceneManagerBindings

namespace SceneUtilityBindings
{
core::string GetScenePathByBuildIndex(int buildIndex, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IBuildSettings* settings = BuildSettingsFor("SceneUtility.GetScenePathByBuildIndex", exception);
    SceneBuildInfo info;
    if (settings != nullptr && settings->GetSceneBuildInfo(core::string(), buildIndex, info))
        return info.path;
    return core::string();
}

int GetBuildIndexByScenePath(const core::string& path, ScriptingExceptionPtr* exception)
{
    *exception = ScriptingExceptionPtr();
    IBuildSettings* settings = BuildSettingsFor("SceneUtility.GetBuildIndexByScenePath", exception);
    SceneBuildInfo info;
    if (settings != nullptr && settings->GetSceneBuildInfo(path, -1, info))
        return info.buildIndex;
    return -1;
}
} // namespace SceneUtilityBindings

namespace AsyncOperationBindings
{
void InternalDestroy(AsyncOperation* operation)
{
    ReleaseAsyncOperationFromScripts(operation);
}
} // namespace AsyncOperationBindings

InternalCallTable GetSceneManagerBindings()
{
    return MakeInternalCallTable(kSceneManagerBindings);
}
