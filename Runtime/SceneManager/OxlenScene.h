#pragma once
// OxlenScene: one scene of the running game, with its paths, build index, loading state, the
// per-scene managers it owns and the list of its root transforms. Scenes are reference counted: the
// scene manager's lists and the loading operations that work on a scene each hold a reference, and
// the last release destroys it. Everything but the reference count is main-thread state; the
// loading thread only reads the paths and the clean-up list of a scene whose load it performs.
#include <cstdint>

#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LinkedList.h"

class AwakeFromLoadQueue;
class GameObject;
class Object;

// Bit values of a scene's own physics scenes.
enum LocalPhysicsMode : int32_t
{
    kLocalPhysicsModeNone = 0,
    kLocalPhysicsModePhysics2D = 1,
    kLocalPhysicsModePhysics3D = 2,
};

enum UnloadSceneOptions : int32_t
{
    kUnloadSceneOptionsNone = 0,
    // Also destroys the objects of the explicit clean-up list.
    kUnloadAllEmbeddedSceneObjects = 1,
};

class OxlenScene : public ThreadSharedObject<OxlenScene>, public IScene
{
public:
    enum LoadingState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };

    // The four per-scene manager slots of the manager context.
    static constexpr int kFirstLevelGameManagerSlot = 20;
    static constexpr int kLevelGameManagerCount = 4;
    // What renderers and cameras see of a scene, and of no scene.
    static constexpr uint64_t kDefaultSceneCullingMask = 0xE000000000000000ull;

    typedef List<Transform> RootStorageContainer;

    OxlenScene(MemLabelId label, int32_t handle, const core::string& path, const core::string& sharedAssetsPath,
               const OxlenGUID& guid, int32_t buildIndex);
    // Roots still linked are only unlinked: their game objects outlive the scene.
    ~OxlenScene();

    int32_t GetHandle() const override { return m_Handle; }
    core::string GetPath() const override { return m_Path; }
    core::string GetName() const override { return m_Name; }
    void SetName(const core::string& name) override { m_Name = name; }
    OxlenGUID GetGUID() const override { return m_GUID; }
    // The name becomes the path's last component without its extension.
    void SetPathAndGUID(const core::string& path, const OxlenGUID& guid) override;
    int32_t GetLoadingState() const override { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    bool IsSubScene() const override { return m_IsSubScene; }
    void SetIsSubScene(bool subScene) override { m_IsSubScene = subScene; }
    int32_t GetBuildIndex() const override { return m_BuildIndex; }
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    bool IsLoaded() const { return m_LoadingState == kLoaded; }

    int32_t GetRootCount() const override;
    void GetRoots(dynamic_array<Transform*>& roots) override;
    RootStorageContainer& GetRoots() { return m_Roots; }
    void RemoveRootFromScene(Transform& root, bool notify) override { RemoveRootFromScene(root); }
    void AddRootToScene(Transform& root) override { AddRootToScene(*this, root); }
    // Only a transform in no scene is added, at the end of the list.
    static void AddRootToScene(OxlenScene& scene, Transform& root);
    static void RemoveRootFromScene(Transform& root);
    // Raises the scene-change callbacks and moves the game object's physics components when the
    // scenes differ, then the culling-mask callback when the scenes' masks differ.
    static void OnGameObjectChangedScene(GameObject& gameObject, OxlenScene* newScene, OxlenScene* oldScene);
    // Unlinks every root; the game objects stay.
    void ClearRoots();

    uint64_t GetSceneCullingMask() const { return m_SceneCullingMask; }
    void SetSceneCullingMask(uint64_t mask) { m_SceneCullingMask = mask; }
    int32_t GetPhysicsSceneHandle() const { return m_PhysicsSceneHandle; }
    int32_t GetPhysicsScene2DHandle() const { return m_PhysicsScene2DHandle; }
    // The physics modules expose no scenes yet: the handles stay 0 (the default scenes).
    void CreateLocalPhysicsIfNeeded(LocalPhysicsMode mode) {}

    // Per-scene managers, by context slot 20 to 23.
    void CreateLevelGameManagers();
    // Takes the scene's managers from the manager sub-queue of a loaded scene; fresh ones for the
    // slots it lacks.
    void ExtractLevelGameManagers(AwakeFromLoadQueue& queue);
    void RegisterLevelGameManagersWithManagerContext();
    // Null for none; read through the persistent manager when not in memory.
    Object* GetLevelGameManager(int slot) const;
    int32_t GetLevelGameManagerID(int slot) const { return m_LevelGameManagers[slot - kFirstLevelGameManagerSlot]; }
    void UnloadLevelGameManagers();

    dynamic_array<int32_t>& GetExplicitCleanupList() { return m_ExplicitCleanup; }
    void UnloadNonHierarchyObjects();

private:
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    OxlenGUID m_GUID;
    int32_t m_BuildIndex;
    LoadingState m_LoadingState = kNotLoaded;
    int32_t m_LevelGameManagers[kLevelGameManagerCount] = {};
    RootStorageContainer m_Roots;
    uint64_t m_SceneCullingMask = kDefaultSceneCullingMask;
    int32_t m_PhysicsSceneHandle = 0;
    int32_t m_PhysicsScene2DHandle = 0;
    bool m_IsSubScene = false;
    dynamic_array<int32_t> m_ExplicitCleanup;
};
