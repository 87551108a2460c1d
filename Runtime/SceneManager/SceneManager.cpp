#include "Runtime/SceneManager/SceneManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Transform/TransformSceneRoots.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringComparison.h"

const OxlenGUID kBootStrapSceneGUID(1, 2, 3, 4);

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;
RuntimeSceneManager::CanUnloadSceneCallback s_CanUnloadSceneCallback = nullptr;
void* s_CanUnloadSceneCallbackContext = nullptr;

RegisterRuntimeInitializeAndCleanup s_SceneManagerLifetime(&StaticInitializeRuntimeSceneManager,
                                                           &StaticDestroyRuntimeSceneManager, 0);

profiling::Marker s_LoadSceneAsyncIntoMarker(profiling::kProfilerCategoryLoading, "SceneManager.LoadSceneAsyncInto",
                                             0);

void AddRootHook(OxlenScene& scene, Transform& root)
{
    OxlenScene::AddRootToScene(scene, root);
}

void PlaceNewRootHook(Transform& root)
{
    if (s_SceneManager == nullptr)
        return;
    // An additive load's roots join the scene being loaded, not the active one.
    OxlenScene* scene = s_SceneManager->GetIntegratingScene();
    if (scene == nullptr)
        scene = s_SceneManager->GetActiveScene();
    if (scene != nullptr)
        OxlenScene::AddRootToScene(*scene, root);
}

const TransformSceneRootHooks kSceneRootHooks = {&PlaceNewRootHook, &AddRootHook};

// Removes the entry keeping the order of the others; false when it is not there.
bool RemoveEntry(dynamic_array<OxlenScene*>& list, const OxlenScene* scene)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != scene)
            continue;
        list.erase(list.begin() + i);
        return true;
    }
    return false;
}

// Whether a scene answers to a name as scripts give it: by its own name without "/" (a made or
// renamed scene has no path to go by), by path without extension (with or without its first
// folder) with "/".
bool MatchesSceneName(const OxlenScene& scene, const core::string& name)
{
    if (name.find('/') == core::string::npos)
        return StrIEquals(core::string(GetLastPathNameComponent(scene.GetName())).c_str(), name.c_str());
    const core::string path(DeletePathNameExtension(scene.GetPath()));
    if (StrIEquals(path.c_str(), name.c_str()))
        return true;
    const size_t slash = path.find('/');
    return slash != core::string::npos && StrIEquals(path.substr(slash + 1).c_str(), name.c_str());
}

void InvokeDidChangeActiveScene(OxlenScene* previous, OxlenScene* scene)
{
    profiling::CallbacksProfiler<&GlobalCallbacks::didChangeActiveScene> sample("didChangeActiveScene.Invoke");
    GlobalCallbacks::Get().didChangeActiveScene.Invoke(previous, scene);
}

void InvokeDidUnloadScene(int32_t handle)
{
    profiling::CallbacksProfiler<&GlobalCallbacks::didUnloadScene> sample("didUnloadScene.Invoke");
    GlobalCallbacks::Get().didUnloadScene.Invoke(handle);
}

// A scene as the managed hooks take it.
struct ManagedScene
{
    int32_t handle;
};

ManagedScene ManagedSceneOf(const OxlenScene* scene)
{
    return {scene != nullptr ? scene->GetHandle() : 0};
}

// Before the managed runtime is up (start-up, tools, native tests) no script can listen. A hook's
// exception is logged by the invocation and goes no further.
bool ScriptsCanListen()
{
    return GetMonoManagerPtr() != nullptr;
}

void SceneWasUnloaded(int handle)
{
    if (!ScriptsCanListen())
        return;
    const ManagedScene scene = {handle};
    Scripting::OxlenEngine::SceneManagement::SceneManagerProxy::Internal_SceneUnloaded(&scene, nullptr);
}

void ActiveSceneChanged(OxlenScene* previous, OxlenScene* scene)
{
    if (!ScriptsCanListen())
        return;
    const ManagedScene before = ManagedSceneOf(previous);
    const ManagedScene after = ManagedSceneOf(scene);
    Scripting::OxlenEngine::SceneManagement::SceneManagerProxy::Internal_ActiveSceneChanged(&before, &after, nullptr);
}

void SceneLoaded(const OxlenScene& scene, SceneLoadingMode mode)
{
    if (!ScriptsCanListen())
        return;
    const ManagedScene loaded = ManagedSceneOf(&scene);
    Scripting::OxlenEngine::SceneManagement::SceneManagerProxy::Internal_SceneLoaded(&loaded, int(mode), nullptr);
}

ISceneOperations* OperationsFor(const core::string& levelFilePath)
{
    ISceneOperations* operations = GetISceneOperations();
    if (operations == nullptr)
        ErrorStringMsg("Cannot load scene '%s': scene loading is not available.", levelFilePath.c_str());
    return operations;
}
} // namespace

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_WaitingForLoading(kMemSceneManager), m_IntegrationStack(kMemSceneManager)
{
    m_DontDestroyOnLoadScene = OXLEN_NEW(OxlenScene, kMemSceneManager)(
        kMemSceneManager, AllocateNextLowestInstanceID(), "DontDestroyOnLoad", "", OxlenGUID(), -1);
    m_DontDestroyOnLoadScene->SetLoadingState(OxlenScene::kLoaded);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.didUnloadScene.Register(&SceneWasUnloaded);
    callbacks.didChangeActiveScene.Register(&ActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.didUnloadScene.Unregister(&SceneWasUnloaded);
    callbacks.didChangeActiveScene.Unregister(&ActiveSceneChanged);
    for (OxlenScene* scene : m_WaitingForLoading)
        scene->Release();
    for (OxlenScene* scene : m_Scenes)
        scene->Release();
    m_DontDestroyOnLoadScene->Release();
}

void StaticInitializeRuntimeSceneManager(void*)
{
    s_SceneManager = OXLEN_NEW_AUTOLABEL(RuntimeSceneManager, kMemSceneManager, "Managers", "RuntimeSceneManager");
    SetISceneManager(s_SceneManager);
    SetTransformSceneRootHooks(&kSceneRootHooks);
}

void StaticDestroyRuntimeSceneManager(void*)
{
    SetTransformSceneRootHooks(nullptr);
    SetISceneManager(nullptr);
    OXLEN_DELETE(s_SceneManager, kMemSceneManager);
}

RuntimeSceneManager* GetSceneManagerPtr()
{
    return s_SceneManager;
}

RuntimeSceneManager& GetSceneManager()
{
    return *s_SceneManager;
}

// ---- Lookups ----

OxlenScene* RuntimeSceneManager::GetScene(int32_t handle)
{
    for (OxlenScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return handle != 0 && handle == m_DontDestroyOnLoadScene->GetHandle() ? m_DontDestroyOnLoadScene : nullptr;
}

OxlenScene* RuntimeSceneManager::FindSceneByPath(const core::string& path)
{
    for (OxlenScene* scene : m_Scenes)
    {
        const core::string scenePath = scene->GetPath();
        if (scenePath.size() == path.size() && StrIEquals(scenePath.c_str(), path.c_str()))
            return scene;
    }
    return nullptr;
}

OxlenScene* RuntimeSceneManager::FindSceneByName(const core::string& name)
{
    for (OxlenScene* scene : m_Scenes)
    {
        if (MatchesSceneName(*scene, name))
            return scene;
    }
    return nullptr;
}

OxlenScene* RuntimeSceneManager::FindSceneByBuildIndex(int32_t buildIndex)
{
    for (OxlenScene* scene : m_Scenes)
    {
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    }
    return nullptr;
}

OxlenScene* RuntimeSceneManager::GetActiveScene()
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegrationStack.empty() ? nullptr : m_IntegrationStack.back();
}

OxlenScene* RuntimeSceneManager::GetSceneAt(int32_t index)
{
    return index >= 0 && size_t(index) < m_Scenes.size() ? m_Scenes[size_t(index)] : nullptr;
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<OxlenScene*>& out) const
{
    for (OxlenScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() != OxlenScene::kNotLoaded)
            out.push_back(scene);
    }
}

int32_t RuntimeSceneManager::GetLoadedSceneCount() const
{
    int32_t count = 0;
    for (const OxlenScene* scene : m_Scenes)
        count += scene->IsLoaded() ? 1 : 0;
    return count;
}

bool RuntimeSceneManager::IsInSceneList(const OxlenScene* scene) const
{
    for (const OxlenScene* entry : m_Scenes)
    {
        if (entry == scene)
            return true;
    }
    return false;
}

// ---- The active scene ----

bool RuntimeSceneManager::CanSetAsActiveScene(const IScene* scene, core::string* message)
{
    const char* refusal = nullptr;
    core::string notLoaded;
    if (scene == nullptr)
        refusal = "SceneManager.SetActiveScene failed; invalid scene";
    else if (scene == m_DontDestroyOnLoadScene)
        refusal = "SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active.";
    else if (scene->GetLoadingState() != OxlenScene::kLoaded)
    {
        notLoaded = FormatString("SceneManager.SetActiveScene failed; scene '%s' is not loaded and therefore cannot "
                                 "be set active",
                                 scene->GetName().c_str());
        refusal = notLoaded.c_str();
    }
    if (refusal != nullptr)
    {
        if (message != nullptr)
            *message = refusal;
        return false;
    }
    return scene != m_ActiveScene;
}

bool RuntimeSceneManager::SetActiveScene(IScene& scene)
{
    OxlenScene* own = GetScene(scene.GetHandle());
    return own != nullptr && SetActiveScene(*own);
}

bool RuntimeSceneManager::SetActiveScene(OxlenScene& scene)
{
    if (&scene == m_DontDestroyOnLoadScene || !scene.IsLoaded() || &scene == m_ActiveScene)
        return false;
    OxlenScene* previous = m_ActiveScene;
    m_ActiveScene = &scene;
    scene.RegisterLevelGameManagersWithManagerContext();
    InvokeDidChangeActiveScene(previous, &scene);
    return true;
}

bool RuntimeSceneManager::SwitchActiveScene()
{
    for (OxlenScene* scene : m_Scenes)
    {
        if (scene != m_ActiveScene && scene->IsLoaded())
            return SetActiveScene(*scene);
    }
    ErrorStringMsg("SwitchActiveScene: Could not find a loaded scene to set as new active scene. Current active "
                   "scene: '%s'. Please report a bug.",
                   m_ActiveScene != nullptr ? m_ActiveScene->GetName().c_str() : "");
    return false;
}

// ---- Creating and loading ----

OxlenScene* RuntimeSceneManager::NewScene(MemLabelId label, const core::string& path,
                                          const core::string& sharedAssetsPath, const OxlenGUID& guid,
                                          int32_t buildIndex)
{
    return OXLEN_NEW(OxlenScene, label)(label, AllocateNextLowestInstanceID(), path, sharedAssetsPath, guid,
                                        buildIndex);
}

OxlenScene* RuntimeSceneManager::CreateScene(const CreateSceneParameters& parameters)
{
    OxlenScene* scene = NewScene(kMemSceneManager, "", "", OxlenGUID(), -1);
    m_Scenes.push_back(scene);
    scene->CreateLocalPhysicsIfNeeded(LocalPhysicsMode(parameters.localPhysicsMode));
    scene->CreateLevelGameManagers();
    scene->SetLoadingState(OxlenScene::kLoaded);
    return scene;
}

AsyncOperation* RuntimeSceneManager::LoadSceneAsyncByNameOrBuildIndex(const core::string& name, int32_t buildIndex,
                                                                      const LoadSceneParameters& parameters,
                                                                      bool mustCompleteNextFrame)
{
    SceneFileInfo info;
    if (!GetSceneBuildInfo(name, buildIndex, info))
    {
        if (buildIndex >= 0)
            ErrorStringMsg("Scene with build index: %d couldn't be loaded because it has not been added to the build "
                           "settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                           buildIndex);
        else if (!name.empty())
            ErrorStringMsg("Scene '%s' couldn't be loaded because it has not been added to the build settings or the "
                           "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                           "File->Build Settings...",
                           name.c_str());
        else
            ErrorStringMsg("Cannot load scene: Invalid scene name (empty string) and invalid build index %d",
                           buildIndex);
        return nullptr;
    }
    InternalLoadSceneParameters internal;
    internal.loadingMode = parameters.loadSceneMode == 1 ? kSceneLoadAdditive : kSceneLoadSingle;
    // While the bootstrap scene leads the list, the first real scene is still to come.
    if (!m_Scenes.empty() && m_Scenes[0]->GetGUID() == kBootStrapSceneGUID)
        internal.loadingMode = kSceneLoadFirstScene;
    internal.localPhysicsMode = parameters.localPhysicsMode;
    internal.mustCompleteNextFrame = mustCompleteNextFrame;
    OxlenScene* scene = nullptr;
    return LoadSceneAsync(info.scenePath, info.levelFilePath, info.sharedAssetsPath, OxlenGUID(), info.buildIndex,
                          internal, scene);
}

AsyncOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& path, const core::string& levelFilePath,
                                                    const core::string& sharedAssetsPath, const OxlenGUID& guid,
                                                    int32_t buildIndex, const InternalLoadSceneParameters& parameters,
                                                    OxlenScene*& outScene)
{
    outScene = nullptr;
    // Refused before anything is created: a scene that can never load must not join the list.
    if (OperationsFor(levelFilePath) == nullptr)
        return nullptr;
    OxlenScene* scene = NewScene(kMemSceneLoad, path, sharedAssetsPath, guid, buildIndex);
    if (parameters.loadingMode != kSceneLoadPreview)
        m_Scenes.push_back(scene);
    outScene = scene;
    scene->CreateLocalPhysicsIfNeeded(LocalPhysicsMode(parameters.localPhysicsMode));
    return LoadSceneAsyncInto(*scene, levelFilePath, parameters);
}

AsyncOperation* RuntimeSceneManager::LoadSceneAsyncInto(OxlenScene& scene, const core::string& levelFilePath,
                                                        const InternalLoadSceneParameters& parameters)
{
    const ProfilerMarkerData path = {kOxlenProfilerMarkerDataTypeString, {}, uint32_t(levelFilePath.size() + 1),
                                     levelFilePath.c_str()};
    profiler_emit(&s_LoadSceneAsyncIntoMarker, kOxlenProfilerMarkerEventTypeBegin, 1, &path);
    AsyncOperation* operation = nullptr;
    if (ISceneOperations* operations = OperationsFor(levelFilePath))
    {
        scene.SetLoadingState(OxlenScene::kLoading);
        scene.AddRef();
        m_WaitingForLoading.push_back(&scene);
        operation = operations->QueueLoadScene(scene, levelFilePath, parameters,
                                               FormatString("Loading %s", levelFilePath.c_str()));
        if (parameters.loadingMode == kSceneLoadSingle || parameters.loadingMode == kSceneLoadEditorOpen)
            operations->QueueUnloadUnusedAssets();
    }
    profiler_end(&s_LoadSceneAsyncIntoMarker);
    return operation;
}

OxlenScene* RuntimeSceneManager::LoadScene(const core::string& path, const core::string& levelFilePath,
                                           const core::string& sharedAssetsPath, const OxlenGUID& guid,
                                           int32_t buildIndex, const InternalLoadSceneParameters& parameters)
{
    InternalLoadSceneParameters waited = parameters;
    waited.mustCompleteNextFrame = true;
    OxlenScene* scene = nullptr;
    if (AsyncOperation* operation =
            LoadSceneAsync(path, levelFilePath, sharedAssetsPath, guid, buildIndex, waited, scene))
    {
        GetISceneOperations()->WaitForAllAsyncOperationsToComplete();
        operation->Release();
    }
    return scene;
}

OxlenScene* RuntimeSceneManager::BeginLoadingScene(const core::string& path)
{
    OxlenScene* scene = NewScene(kMemSceneLoad, path, "", OxlenGUID(), -1);
    m_Scenes.push_back(scene);
    scene->SetLoadingState(OxlenScene::kLoading);
    scene->AddRef();
    m_WaitingForLoading.push_back(scene);
    return scene;
}

void RuntimeSceneManager::RemoveWaitingForLoadingScene(OxlenScene* scene)
{
    if (RemoveEntry(m_WaitingForLoading, scene))
        scene->Release();
}

void RuntimeSceneManager::AbortSceneLoad(OxlenScene* scene)
{
    RemoveWaitingForLoadingScene(scene);
    RemoveAndDeleteScene(scene);
}

void RuntimeSceneManager::BeginIntegrateMainThread(OxlenScene* scene)
{
    m_IntegrationStack.push_back(scene);
}

void RuntimeSceneManager::EndIntegrateMainThread(OxlenScene* scene, SceneLoadingMode mode)
{
    if (m_IntegrationStack.empty())
        return;
    OxlenScene* integrated = m_IntegrationStack.back();
    integrated->SetLoadingState(OxlenScene::kLoaded);
    // The integration stack holds no reference: the waiting list's may be the last but the scene
    // list's, which a preview scene lacks.
    integrated->AddRef();
    RemoveWaitingForLoadingScene(scene);
    m_IntegrationStack.pop_back();
    if (m_ActiveScene == nullptr)
        SetActiveScene(*integrated);
    SceneLoaded(*integrated, mode);
    integrated->Release();
}

bool RuntimeSceneManager::PrepareNewBootstrapScene()
{
    OxlenScene* scene = CreateScene(CreateSceneParameters{0});
    scene->SetPathAndGUID("", kBootStrapSceneGUID);
    return SetActiveScene(*scene);
}

// ---- Unloading ----

bool RuntimeSceneManager::CanUnloadScene(OxlenScene* scene)
{
    if (scene == nullptr || !IsInSceneList(scene))
        return false;
    const int32_t state = scene->GetLoadingState();
    if (state == OxlenScene::kLoading || state == OxlenScene::kUnloading)
        return false;
    if (state != OxlenScene::kLoaded)
        return true;
    for (const OxlenScene* other : m_Scenes)
    {
        if (other != scene && other->IsLoaded())
            return true;
    }
    WarningStringMsg("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                     "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                     scene->GetPath().c_str(), scene->GetBuildIndex());
    return false;
}

bool RuntimeSceneManager::BeginUnloadingScene(OxlenScene* scene)
{
    if (!CanUnloadScene(scene))
        return false;
    if (scene == m_ActiveScene && !SwitchActiveScene())
        return false;
    scene->SetLoadingState(OxlenScene::kUnloading);
    return true;
}

bool RuntimeSceneManager::UnloadScene(IScene& scene, int32_t options)
{
    OxlenScene* own = GetScene(scene.GetHandle());
    if (!CanUnloadScene(own))
        return false;
    own->SetLoadingState(OxlenScene::kUnloading);
    UnloadSceneInternal(own, options);
    RemoveAndDeleteScene(own);
    return true;
}

AsyncOperation* RuntimeSceneManager::UnloadSceneAsync(IScene& scene, int32_t options)
{
    OxlenScene* own = GetScene(scene.GetHandle());
    ISceneOperations* operations = GetISceneOperations();
    if (operations == nullptr)
    {
        ErrorStringMsg("Cannot unload scene '%s': scene loading is not available.", scene.GetPath().c_str());
        return nullptr;
    }
    if (!BeginUnloadingScene(own))
        return nullptr;
    return operations->QueueUnloadScene(own->GetHandle(), options,
                                        FormatString("Unloading %s", own->GetPath().c_str()));
}

void RuntimeSceneManager::UnloadSceneInternal(OxlenScene* scene, int32_t options)
{
    if (scene == m_ActiveScene && !SwitchActiveScene())
        return;
    // A root whose game object refuses destruction (the destroy checks log why) is unlinked, so the
    // loop ends; its game object stays, in no scene.
    OxlenScene::RootStorageContainer& roots = scene->GetRoots();
    while (!roots.empty())
    {
        Transform& root = *roots.front().GetData();
        DestroyObjectHighLevel(root.GetGameObjectPtr(), false);
        if (!roots.empty() && roots.front().GetData() == &root)
            OxlenScene::RemoveRootFromScene(root);
    }
    if ((options & kUnloadAllEmbeddedSceneObjects) != 0)
        scene->UnloadNonHierarchyObjects();
    InvokeDidUnloadScene(scene->GetHandle());
    scene->UnloadLevelGameManagers();
    scene->SetLoadingState(OxlenScene::kNotLoaded);
}

bool RuntimeSceneManager::RemoveAndDeleteScene(OxlenScene* scene)
{
    if (!RemoveEntry(m_Scenes, scene))
        return false;
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    scene->Release();
    return true;
}

void RuntimeSceneManager::RegisterCanUnloadSceneCallback(CanUnloadSceneCallback callback, void* context)
{
    s_CanUnloadSceneCallback = callback;
    s_CanUnloadSceneCallbackContext = context;
}

void RuntimeSceneManager::UnregisterCanUnloadSceneCallback(CanUnloadSceneCallback, void*)
{
    s_CanUnloadSceneCallback = nullptr;
    s_CanUnloadSceneCallbackContext = nullptr;
}

bool RuntimeSceneManager::CanUnloadSceneThroughSceneManagerAPI(IScene& scene, core::string* message)
{
    if (s_CanUnloadSceneCallback == nullptr)
        return true;
    core::string text;
    const bool allowed =
        s_CanUnloadSceneCallback(GetScene(scene.GetHandle()), message != nullptr ? *message : text,
                                 s_CanUnloadSceneCallbackContext);
    return allowed;
}

void RuntimeSceneManager::UnloadAllScenesWithoutDestroyingGameObjects(void (*perScene)(OxlenScene&))
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        OxlenScene* scene = m_Scenes[i];
        const int32_t state = scene->GetLoadingState();
        if (state != OxlenScene::kLoaded && state != OxlenScene::kUnloading)
            continue;
        scene->SetLoadingState(OxlenScene::kUnloading);
        InvokeDidUnloadScene(scene->GetHandle());
    }
    dynamic_array<OxlenScene*> kept(kMemSceneManager);
    dynamic_array<OxlenScene*> previous(kMemSceneManager);
    previous.swap(m_Scenes);
    for (OxlenScene* scene : previous)
    {
        if (scene->GetLoadingState() == OxlenScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetLoadingState() == OxlenScene::kUnloading)
        {
            scene->UnloadLevelGameManagers();
            scene->ClearRoots();
        }
        if (perScene != nullptr)
            perScene(*scene);
        scene->Release();
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::ClearAndUnloadWaitingForLoadingScenes()
{
    dynamic_array<OxlenScene*> waiting(kMemSceneManager);
    waiting.swap(m_WaitingForLoading);
    for (OxlenScene* scene : waiting)
    {
        UnloadSceneInternal(scene, kUnloadSceneOptionsNone);
        RemoveAndDeleteScene(scene);
        scene->Release();
    }
}

void RuntimeSceneManager::UnloadAllScenesAndDestroyAllGameObjects()
{
    ClearAndUnloadWaitingForLoadingScenes();
    // Without the player's world teardown the game scenes go as a synchronous unload would take
    // them, whatever the last-scene rule says.
    while (!m_Scenes.empty())
    {
        OxlenScene* scene = m_Scenes.back();
        m_ActiveScene = nullptr;
        scene->SetLoadingState(OxlenScene::kUnloading);
        UnloadSceneInternal(scene, kUnloadSceneOptionsNone);
        RemoveAndDeleteScene(scene);
    }
    m_DontDestroyOnLoadScene->ClearRoots();
    if (ISceneOperations* operations = GetISceneOperations())
    {
        operations->QueueUnloadUnusedAssets();
        operations->WaitForAllAsyncOperationsToComplete();
    }
}

// ---- Roots and moves ----

void RuntimeSceneManager::MergeScenes(IScene& source, IScene& destination)
{
    OxlenScene* from = GetScene(source.GetHandle());
    OxlenScene* to = GetScene(destination.GetHandle());
    if (from == nullptr || to == nullptr || from == to)
        return;
    dynamic_array<Transform*> roots(kMemTempAlloc);
    from->GetRoots(roots);
    for (Transform* root : roots)
    {
        root->SetScene(to);
        if (GameObject* gameObject = root->GetGameObjectPtr())
            OxlenScene::OnGameObjectChangedScene(*gameObject, to, from);
    }
    to->GetRoots().splice_back(from->GetRoots());
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::didMergeScenes> sample("didMergeScenes.Invoke");
        GlobalCallbacks::Get().didMergeScenes.Invoke(from, to);
    }
    UnloadScene(*from, kUnloadSceneOptionsNone);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    if (GameObject* asGameObject = dynamic_cast<GameObject*>(&object))
        gameObject = asGameObject;
    else if (Oxlen::Component* component = dynamic_cast<Oxlen::Component*>(&object))
        gameObject = component->GetGameObjectPtr();
    else
        return false;
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return false;
    }
    OxlenScene* previous = transform->GetScene();
    if (previous == m_DontDestroyOnLoadScene)
        return true;
    OxlenScene::RemoveRootFromScene(*transform);
    OxlenScene::AddRootToScene(*m_DontDestroyOnLoadScene, *transform);
    OxlenScene::OnGameObjectChangedScene(*gameObject, m_DontDestroyOnLoadScene, previous);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(core::hash_set<int32_t>& out)
{
    out.clear();
    for (Transform* root : m_DontDestroyOnLoadScene->GetRoots())
    {
        if (GameObject* gameObject = root->GetGameObjectPtr())
            CollectPPtrs(*gameObject, out);
    }
}

OxlenScene* RuntimeSceneManager::GetSceneOf(GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    return transform != nullptr ? transform->GetRoot()->GetScene() : nullptr;
}

void RuntimeSceneManager::OnGameObjectChangedScene(GameObject& gameObject, IScene* to, IScene* from)
{
    OxlenScene::OnGameObjectChangedScene(gameObject, to != nullptr ? GetScene(to->GetHandle()) : nullptr,
                                         from != nullptr ? GetScene(from->GetHandle()) : nullptr);
}

// ---- Scene files ----

bool GetSceneBuildInfo(const core::string& name, int32_t buildIndex, SceneFileInfo& info)
{
    info = SceneFileInfo();
    IBuildSettings* settings = GetIBuildSettings();
    if (settings == nullptr)
        return false;
    int32_t index = buildIndex;
    if (index == -1)
        index = settings->GetSceneIndex(name);
    else if (uint32_t(index) >= uint32_t(settings->GetSceneCount()))
    {
        info.buildIndex = index;
        return false;
    }
    info.buildIndex = index;
    if (index >= 0 && index < settings->GetSceneCount())
    {
        SceneBuildInfo entry;
        if (settings->GetSceneBuildInfo("", index, entry))
            info.scenePath = entry.path;
        info.levelFilePath = FormatString("level%d", index);
    }
    if (info.scenePath.empty() && info.levelFilePath.empty())
        return false;
    info.sharedAssetsPath = FormatString("sharedassets%d.assets", index);
    return true;
}
