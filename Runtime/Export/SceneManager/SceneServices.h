#pragma once
// What the scene, scene-manager and application internal calls need from the scene subsystem, the
// build settings and the asset bundles: a scene as scripts address it by handle, the runtime scene
// manager, the build settings' scene list and the scenes that loaded bundles provide. Each subsystem
// installs its implementation when it starts and removes it when it stops; while one is missing the
// calls that need it raise the InvalidOperationException of
// Scripting::CreateUnavailableOperationException. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/OxlenGUID.h"

class AsyncOperation;
class GameObject;
class Object;
class Transform;

// Loading states of a scene.
enum SceneLoadingState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

struct LoadSceneParameters
{
    int32_t loadSceneMode;
    int32_t localPhysicsMode;
};

struct CreateSceneParameters
{
    int32_t localPhysicsMode;
};

struct SceneBuildInfo
{
    core::string path;
    int32_t buildIndex = -1;
};

class IScene
{
public:
    virtual int32_t GetHandle() const = 0;
    virtual core::string GetPath() const = 0;
    virtual core::string GetName() const = 0;
    virtual void SetName(const core::string& name) = 0;
    virtual OxlenGUID GetGUID() const = 0;
    virtual void SetPathAndGUID(const core::string& path, const OxlenGUID& guid) = 0;
    virtual int32_t GetLoadingState() const = 0;
    virtual bool IsSubScene() const = 0;
    virtual void SetIsSubScene(bool subScene) = 0;
    virtual int32_t GetBuildIndex() const = 0;
    virtual int32_t GetRootCount() const = 0;
    // Applies the roots added since the last walk, then lists the root transforms in order.
    virtual void GetRoots(dynamic_array<Transform*>& roots) = 0;
    virtual void RemoveRootFromScene(Transform& root, bool notify) = 0;
    virtual void AddRootToScene(Transform& root) = 0;

protected:
    ~IScene() = default;
};

class ISceneManager
{
public:
    virtual ~ISceneManager() = 0;

    // Null for a handle of no scene.
    virtual IScene* GetScene(int32_t handle) = 0;
    virtual IScene* GetActiveScene() = 0;
    virtual bool CanSetAsActiveScene(const IScene* scene, core::string* reason) = 0;
    virtual bool SetActiveScene(IScene& scene) = 0;
    virtual IScene* FindSceneByPath(const core::string& path) = 0;
    virtual IScene* FindSceneByName(const core::string& name) = 0;
    virtual IScene* FindSceneByBuildIndex(int32_t buildIndex) = 0;
    // The manager's scenes in list order, in every loading state.
    virtual int32_t GetSceneCount() = 0;
    // The scenes that are loaded.
    virtual int32_t GetLoadedSceneCount() const = 0;
    virtual IScene* GetSceneAt(int32_t index) = 0;
    // The operations carry one reference for the caller; null when none started.
    virtual AsyncOperation* LoadSceneAsyncByNameOrBuildIndex(const core::string& name, int32_t buildIndex,
                                                             const LoadSceneParameters& parameters,
                                                             bool mustCompleteNextFrame) = 0;
    virtual IScene* CreateScene(const CreateSceneParameters& parameters) = 0;
    virtual bool UnloadScene(IScene& scene, int32_t options) = 0;
    virtual AsyncOperation* UnloadSceneAsync(IScene& scene, int32_t options) = 0;
    virtual bool CanUnloadSceneThroughSceneManagerAPI(IScene& scene, core::string* reason) = 0;
    virtual void MergeScenes(IScene& source, IScene& destination) = 0;
    // The scene whose roots hold the game object's root transform; null when none does.
    virtual IScene* GetSceneOf(GameObject& gameObject) = 0;
    virtual void OnGameObjectChangedScene(GameObject& gameObject, IScene* to, IScene* from) = 0;
    // Moves a root game object (or the one of a component) into the scene kept across loads; false,
    // with a warning, for anything else.
    virtual bool DontDestroyOnLoad(Object& object) = 0;
};

inline ISceneManager::~ISceneManager() = default;

class IBuildSettings
{
public:
    virtual ~IBuildSettings() = 0;

    virtual int32_t GetSceneCount() = 0;
    // The build index of the scene of that name or path; -1 when unknown.
    virtual int32_t GetSceneIndex(const core::string& nameOrPath) = 0;
    virtual core::string ConvertDisplayScenePathToScenePath(const core::string& displayPath) = 0;
    // The entry by name or path (an empty name: by the build index); false when there is none.
    virtual bool GetSceneBuildInfo(const core::string& nameOrPath, int32_t buildIndex, SceneBuildInfo& info) = 0;
};

inline IBuildSettings::~IBuildSettings() = default;

class ILateBoundScenes
{
public:
    virtual ~ILateBoundScenes() = 0;

    // Whether a loaded asset bundle provides a scene of that name.
    virtual bool GetHasLateBoundSceneFromAssetBundle(const core::string& name, core::string& outPath,
                                                     core::string& outBundle, core::string& outExtra) = 0;
};

inline ILateBoundScenes::~ILateBoundScenes() = default;

// Null while the subsystem is absent.
ISceneManager* GetISceneManager();
void SetISceneManager(ISceneManager* manager);
IBuildSettings* GetIBuildSettings();
void SetIBuildSettings(IBuildSettings* settings);
ILateBoundScenes* GetILateBoundScenes();
void SetILateBoundScenes(ILateBoundScenes* scenes);
