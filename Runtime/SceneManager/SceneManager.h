#pragma once
// RuntimeSceneManager: the one owner of the running game's scenes. It keeps the scene list (every
// scene loading, loaded or unloading, in creation order), the scenes waiting for their load, the
// active scene whose per-scene managers the engine uses, the stack of scenes being integrated, and
// the built-in DontDestroyOnLoad scene for objects that survive scene changes. It starts loads (by
// name, path or build index) on the loading machinery (SceneOperations.h), brackets their
// integration, activates, unloads, merges and aborts scenes and moves roots between them. Scripts
// reach it through the scene services (SceneServices.h), which it installs while it exists, and
// hear of every loaded and unloaded scene and active-scene change through the managed scene
// manager's hooks.
//
// Main thread only, without locks; scene reference counts are atomic because loading operations
// hold references and may release the last one.
#include <cstdint>

#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/SceneManager/OxlenScene.h"
#include "Runtime/SceneManager/SceneOperations.h"

class AsyncOperation;

struct SceneFileInfo
{
    core::string scenePath;
    core::string levelFilePath;
    core::string sharedAssetsPath;
    int32_t buildIndex = -1;
};

// The GUID that marks the bootstrap scene.
extern const OxlenGUID kBootStrapSceneGUID;

class RuntimeSceneManager : public ISceneManager
{
public:
    typedef bool (*CanUnloadSceneCallback)(OxlenScene* scene, core::string& message, void* context);

    RuntimeSceneManager();
    // Releases the list's scenes and installs nothing any more.
    ~RuntimeSceneManager() override;
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // Lookups, in scene-list order.
    OxlenScene* GetScene(int32_t handle) override;
    OxlenScene* FindSceneByPath(const core::string& path) override;
    OxlenScene* FindSceneByName(const core::string& name) override;
    OxlenScene* FindSceneByBuildIndex(int32_t buildIndex) override;
    // The active scene; else the scene being integrated; else null.
    OxlenScene* GetActiveScene() override;
    // The scene whose loaded objects are being awoken (the innermost one); null outside integration.
    OxlenScene* GetIntegratingScene() const { return m_IntegrationStack.empty() ? nullptr : m_IntegrationStack.back(); }
    int32_t GetSceneCount() override { return int32_t(m_Scenes.size()); }
    OxlenScene* GetSceneAt(int32_t index) override;
    void GetLoadedScenes(dynamic_array<OxlenScene*>& out) const;
    int32_t GetLoadedSceneCount() const override;
    OxlenScene& GetDontDestroyOnLoadScene() { return *m_DontDestroyOnLoadScene; }

    bool CanSetAsActiveScene(const IScene* scene, core::string* message) override;
    bool SetActiveScene(IScene& scene) override;
    bool SetActiveScene(OxlenScene& scene);

    // Creating and loading.
    OxlenScene* CreateScene(const CreateSceneParameters& parameters) override;
    AsyncOperation* LoadSceneAsyncByNameOrBuildIndex(const core::string& name, int32_t buildIndex,
                                                     const LoadSceneParameters& parameters,
                                                     bool mustCompleteNextFrame) override;
    AsyncOperation* LoadSceneAsync(const core::string& path, const core::string& levelFilePath,
                                   const core::string& sharedAssetsPath, const OxlenGUID& guid, int32_t buildIndex,
                                   const InternalLoadSceneParameters& parameters, OxlenScene*& outScene);
    AsyncOperation* LoadSceneAsyncInto(OxlenScene& scene, const core::string& levelFilePath,
                                       const InternalLoadSceneParameters& parameters);
    OxlenScene* LoadScene(const core::string& path, const core::string& levelFilePath,
                          const core::string& sharedAssetsPath, const OxlenGUID& guid, int32_t buildIndex,
                          const InternalLoadSceneParameters& parameters);
    OxlenScene* BeginLoadingScene(const core::string& path);
    void AbortSceneLoad(OxlenScene* scene);
    void RemoveWaitingForLoadingScene(OxlenScene* scene);
    void BeginIntegrateMainThread(OxlenScene* scene);
    void EndIntegrateMainThread(OxlenScene* scene, SceneLoadingMode mode);
    bool PrepareNewBootstrapScene();

    // Unloading.
    bool CanUnloadScene(OxlenScene* scene);
    bool BeginUnloadingScene(OxlenScene* scene);
    bool UnloadScene(IScene& scene, int32_t options) override;
    AsyncOperation* UnloadSceneAsync(IScene& scene, int32_t options) override;
    void UnloadSceneInternal(OxlenScene* scene, int32_t options);
    bool RemoveAndDeleteScene(OxlenScene* scene);
    static void RegisterCanUnloadSceneCallback(CanUnloadSceneCallback callback, void* context);
    static void UnregisterCanUnloadSceneCallback(CanUnloadSceneCallback callback, void* context);
    bool CanUnloadSceneThroughSceneManagerAPI(IScene& scene, core::string* message) override;
    void UnloadAllScenesWithoutDestroyingGameObjects(void (*perScene)(OxlenScene&));
    void ClearAndUnloadWaitingForLoadingScenes();
    void UnloadAllScenesAndDestroyAllGameObjects();

    // Roots and moves.
    void MergeScenes(IScene& source, IScene& destination) override;
    bool DontDestroyOnLoad(Object& object) override;
    void CollectDontDestroyOnLoadObjects(core::hash_set<int32_t>& out);
    OxlenScene* GetSceneOf(GameObject& gameObject) override;
    void OnGameObjectChangedScene(GameObject& gameObject, IScene* to, IScene* from) override;

private:
    // The first loaded scene other than the active one becomes active; false, with an error, when
    // there is none.
    bool SwitchActiveScene();
    OxlenScene* NewScene(MemLabelId label, const core::string& path, const core::string& sharedAssetsPath,
                         const OxlenGUID& guid, int32_t buildIndex);
    bool IsInSceneList(const OxlenScene* scene) const;
    static void PlaceNewRoot(Transform& root);

    dynamic_array<OxlenScene*> m_Scenes;
    dynamic_array<OxlenScene*> m_WaitingForLoading;
    OxlenScene* m_ActiveScene = nullptr;
    dynamic_array<OxlenScene*> m_IntegrationStack;
    OxlenScene* m_DontDestroyOnLoadScene;
};

// Null outside the manager's lifetime.
RuntimeSceneManager* GetSceneManagerPtr();
RuntimeSceneManager& GetSceneManager();
void StaticInitializeRuntimeSceneManager(void*);
void StaticDestroyRuntimeSceneManager(void*);

// The files of a scene of the build's list or of a loaded asset bundle; false when there is none.
bool GetSceneBuildInfo(const core::string& name, int32_t buildIndex, SceneFileInfo& info);
