#include "Runtime/Misc/PlayerShutdown.h"

#include <algorithm>

#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerApplicationPlatform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerQuit.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/Managed/ManagedArchiveSystem.h"

namespace
{
bool s_PlayerEngineStarted = false;

// Its file keeps the object; the id leaves the file.
void MakeUnpersistent(Object& object)
{
    if (object.IsPersistent())
        GetPersistentManager().MakeObjectUnpersistent(object.GetInstanceID(), PersistentManager::kDontDestroyFromFile);
}

bool IsRootGameObject(const GameObject& gameObject)
{
    const Transform* transform = gameObject.GetTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}

// Destroying one root may destroy others: each id is looked up again.
void DestroyRootGameObjects(bool skipEditorOnly)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TypeOf<GameObject>(), ids, false);
    for (const int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject == nullptr || gameObject->IsPersistent() || (skipEditorOnly && IsEditorOnlyObject(*gameObject)))
            continue;
        // The second pass destroys only game objects that have a transform.
        if (skipEditorOnly ? IsRootGameObject(*gameObject)
                           : gameObject->GetTransform() != nullptr && gameObject->GetTransform()->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject);
    }
}

// Scripts that no update manager holds any more still hear that they go, in execution order.
void TellUnregisteredScriptsTheyAreDestroyed()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TypeOf<DuviZaderadir>(), ids, false);
    if (const ExecutionOrderManager* order = GetExecutionOrderManager())
    {
        std::stable_sort(ids.begin(), ids.end(), [order](int32_t left, int32_t right)
                         { return order->GetScriptExecutionOrder(left) < order->GetScriptExecutionOrder(right); });
    }
    for (const int32_t id : ids)
    {
        if (id == 0)
            continue;
        DuviZaderadir* script = dynamic_cast<DuviZaderadir*>(InstanceIDToObject(id));
        if (script != nullptr && !script->IsAddedToManager())
            script->GetManagedReference()->WillBeDestroyed(script);
    }
}

enum class DeletePass
{
    kNotManagersNorEditorOnly,
    kNotManagers,
    kAllButContextManagers,
};

void DeleteLoadedObjects(DeletePass pass)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TypeOf<Object>(), ids, false);
    for (const int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            continue;
        const bool manager = object->IsDerivedFrom<GameManager>();
        if (pass != DeletePass::kAllButContextManagers && manager)
            continue;
        if (pass == DeletePass::kNotManagersNorEditorOnly && IsEditorOnlyObject(*object))
            continue;
        // The player settings outlive the clean-up: quitting asks them whether the engine started.
        if (pass == DeletePass::kAllButContextManagers &&
            object == GetManagerPtrFromContext(ManagerContext::kPlayerSettings))
            continue;
        delete_object_internal(object);
    }
}

void DeleteContextManagers()
{
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        MakeUnpersistent(*manager);
        delete_object_internal(manager);
        SetManagerPtrInContext(slot, nullptr);
    }
}
} // namespace

void SetPlayerEngineStarted(bool started)
{
    s_PlayerEngineStarted = started;
}

bool IsPlayerEngineStarted()
{
    return s_PlayerEngineStarted;
}

bool PlayerCleanup(bool forceQuit)
{
    if (!s_PlayerEngineStarted)
        return true;
    SetPlayerPauseDirect(kPlayerPaused);
    if (!NotifyPlayerQuit(forceQuit))
    {
        SetPlayerPauseDirect(kPlayerRunning);
        return false;
    }
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerQuit>::Invoke("playerQuit.Invoke");
    RemovePlayerApplicationPlatform();
    ReleasePreloadManager();
    // The stored preferences are left out with the platform's preferences store.
    CleanupEngine();
    // The input shutdown is left out with the input subsystem.
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    CleanupNatrun();
    JobSystem::DestroyJobSystem();
    SafeBinaryRead::CleanupStdConverters();
    ProfilerConnection::Cleanup();
    DevConnectionsShutdown();
    s_PlayerEngineStarted = false;
    return true;
}

void CleanupEngine()
{
    // The graphics device's render jobs are left out with the null device, which has none.
    CleanupAllObjects();
    // The player settings go last: quitting needed them to know that the engine had started.
    if (Object* settings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings))
    {
        MakeUnpersistent(*settings);
        UnloadObject(settings);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    }
    SerializedFileManager::Cleanup();
    ExecutionOrderManager::CleanupClass();
    MessageHandler::Get().Cleanup();
    TypeManager::Get().CleanupAllTypes();
    ModuleManager::Get().Load();
    ModuleManager::Get().cleanupModules.Invoke();
    AsyncReadForceCloseAllFiles();
    ShutdownManagedArchiveSystem();
    CleanupEngineGraphics();
    CleanupBatchDelete();
    // Log lines stop going to the tool before the connection tells it that the player quits.
    if (PlayerConnection::IsValid())
        InstallPlayerConnectionLogging(false);
    JobSystem::ShutdownJobThreads();
}

bool CleanupEngineGraphics()
{
    if (!IsEngineGraphicsInitialized())
        return true;
    // The shaders and vertex formats are left out with the rendering subsystem.
    if (BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr())
        builtins->DestroyAllResources();
    ClearEngineGraphicsInitialized();
    return true;
}

void CleanupAllObjects()
{
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::shutdownBeforeCleanupAllObjects>::Invoke(
        "shutdownBeforeCleanupAllObjects.Invoke");
    DestroyRootGameObjects(true);
    DestroyRootGameObjects(false);
    TellUnregisteredScriptsTheyAreDestroyed();
    {
        AutoObjectLockForWrite lock;
        // The text mesh generators' flush is left out with the text-rendering module.
        DeleteLoadedObjects(DeletePass::kNotManagersNorEditorOnly);
        // The render buffer manager and the grab passes are left out with the rendering subsystem.
        ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::shutdownBeforeCleanupTemporaryObjects>::Invoke(
            "shutdownBeforeCleanupTemporaryObjects.Invoke");
        DeleteLoadedObjects(DeletePass::kNotManagers);
        DeleteContextManagers();
        DeleteLoadedObjects(DeletePass::kAllButContextManagers);
        // The materials' properties are left out with the material subsystem; the frame debugger
        // with the rendering subsystem.
    }
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::shutdownAfterCleanupAllObjects>::Invoke(
        "shutdownAfterCleanupAllObjects.Invoke");
}
