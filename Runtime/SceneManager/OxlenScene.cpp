#include "Runtime/SceneManager/OxlenScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The object of an id, read through the persistent manager when it is not in memory.
Object* ResolveSceneObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

uint64_t CullingMaskOf(const OxlenScene* scene)
{
    return scene != nullptr ? scene->GetSceneCullingMask() : OxlenScene::kDefaultSceneCullingMask;
}

// Physics components follow their game object into the new scene's physics scenes by a
// deactivation and activation.
void HandleChangingPhysicsScenes(GameObject& gameObject, OxlenScene* newScene, OxlenScene* oldScene)
{
    if (!gameObject.IsActive())
        return;
    const bool differ = oldScene != nullptr && newScene != nullptr &&
                        (oldScene->GetPhysicsScene2DHandle() != newScene->GetPhysicsScene2DHandle() ||
                         oldScene->GetPhysicsSceneHandle() != newScene->GetPhysicsSceneHandle());
    if (newScene != nullptr && !differ)
        return;
    gameObject.Deactivate(kDeactivateNormal);
    gameObject.Activate();
}
} // namespace

OxlenScene::OxlenScene(MemLabelId label, int32_t handle, const core::string& path,
                       const core::string& sharedAssetsPath, const OxlenGUID& guid, int32_t buildIndex)
    : ThreadSharedObject<OxlenScene>(label), m_Handle(handle), m_SharedAssetsPath(sharedAssetsPath),
      m_BuildIndex(buildIndex)
{
    SetPathAndGUID(path, guid);
}

OxlenScene::~OxlenScene()
{
    ClearRoots();
}

void OxlenScene::SetPathAndGUID(const core::string& path, const OxlenGUID& guid)
{
    m_Path = path;
    m_GUID = guid;
    m_Name = core::string(DeletePathNameExtension(GetLastPathNameComponent(path)));
}

int32_t OxlenScene::GetRootCount() const
{
    int32_t count = 0;
    for (auto it = m_Roots.begin(); it != m_Roots.end(); ++it)
        ++count;
    return count;
}

void OxlenScene::GetRoots(dynamic_array<Transform*>& roots)
{
    roots.clear();
    for (Transform* root : m_Roots)
        roots.push_back(root);
}

void OxlenScene::AddRootToScene(OxlenScene& scene, Transform& root)
{
    if (root.GetScene() != nullptr)
        return;
    scene.m_Roots.push_back(root.GetSceneRootNode());
    root.SetScene(&scene);
}

void OxlenScene::RemoveRootFromScene(Transform& root)
{
    if (root.GetScene() == nullptr)
        return;
    root.GetSceneRootNode().RemoveFromList();
    root.SetScene(nullptr);
}

void OxlenScene::OnGameObjectChangedScene(GameObject& gameObject, OxlenScene* newScene, OxlenScene* oldScene)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (newScene != oldScene)
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::gameObjectChangedScene> sample("gameObjectChangedScene.Invoke");
        callbacks.gameObjectChangedScene.Invoke(gameObject, oldScene);
        HandleChangingPhysicsScenes(gameObject, newScene, oldScene);
    }
    if (CullingMaskOf(newScene) != CullingMaskOf(oldScene))
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::gameObjectChangedSceneCullingMask> sample(
            "gameObjectChangedSceneCullingMask.Invoke");
        callbacks.gameObjectChangedSceneCullingMask.Invoke(gameObject);
    }
}

void OxlenScene::ClearRoots()
{
    while (!m_Roots.empty())
        RemoveRootFromScene(*m_Roots.front().GetData());
}

void OxlenScene::CreateLevelGameManagers()
{
    AwakeFromLoadQueue empty(kMemTempAlloc);
    ExtractLevelGameManagers(empty);
}

void OxlenScene::ExtractLevelGameManagers(AwakeFromLoadQueue& queue)
{
    const ManagerContext& context = GetManagerContext();
    for (int32_t& id : m_LevelGameManagers)
        id = 0;
    for (int i = 0; i < kLevelGameManagerCount; ++i)
    {
        const Oxlen::Type* type = context.m_ManagerClasses[kFirstLevelGameManagerSlot + i];
        if (type == nullptr)
            continue;
        for (const AwakeFromLoadQueue::Item& item : queue.GetItems(0))
        {
            if (item.type != type)
                continue;
            if (ResolveSceneObject(m_LevelGameManagers[i]) != nullptr)
            {
                ErrorStringMsg("Multiple managers are loaded of type: %s", type->GetName());
                continue;
            }
            Object* object = Object::IDToPointer(item.instanceID);
            m_LevelGameManagers[i] =
                object != nullptr && object->IsDerivedFrom<LevelGameManager>() ? item.instanceID : 0;
        }
    }
    for (int i = 0; i < kLevelGameManagerCount; ++i)
    {
        const Oxlen::Type* type = context.m_ManagerClasses[kFirstLevelGameManagerSlot + i];
        if (type == nullptr || ResolveSceneObject(m_LevelGameManagers[i]) != nullptr)
            continue;
        Object* manager = Object::Produce(type, type, 0, kMemBaseObject, kCreateRegistered);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(type->GetName());
        m_LevelGameManagers[i] = manager->GetInstanceID();
    }
}

void OxlenScene::RegisterLevelGameManagersWithManagerContext()
{
    for (int slot = kFirstLevelGameManagerSlot; slot < kFirstLevelGameManagerSlot + kLevelGameManagerCount; ++slot)
    {
        if (Object* manager = GetLevelGameManager(slot))
            SetManagerPtrInContext(slot, manager);
    }
}

Object* OxlenScene::GetLevelGameManager(int slot) const
{
    return ResolveSceneObject(GetLevelGameManagerID(slot));
}

void OxlenScene::UnloadLevelGameManagers()
{
    for (int32_t& id : m_LevelGameManagers)
    {
        if (Object* manager = ResolveSceneObject(id))
        {
            // The context must not keep a manager that is gone.
            for (int slot = kFirstLevelGameManagerSlot; slot < kFirstLevelGameManagerSlot + kLevelGameManagerCount;
                 ++slot)
            {
                if (GetManagerPtrFromContext(slot) == manager)
                    SetManagerPtrInContext(slot, nullptr);
            }
            DestroyObjectHighLevel(manager, false);
        }
        id = 0;
    }
}

void OxlenScene::UnloadNonHierarchyObjects()
{
    for (int32_t id : m_ExplicitCleanup)
    {
        if (Object* object = ResolveSceneObject(id))
            DestroySingleObject(object);
    }
}
