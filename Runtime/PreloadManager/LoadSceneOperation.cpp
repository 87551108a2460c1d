#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <algorithm>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/SaveAndLoadHelper.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
profiling::Marker s_LoadSceneMarker(profiling::kProfilerCategoryLoading, "LoadSceneOperation", 0);
profiling::Marker s_IntegrateMarker(profiling::kProfilerCategoryLoading, "Application.LoadLevelAsync Integrate", 0);

// Reading ends at this share of the progress; activation takes the rest.
constexpr float kReadProgress = 0.9f;

void InvokeSuspendPointHook()
{
    profiling::CallbacksProfiler<&GlobalCallbacks::suspendPointHook> sample("suspendPointHook.Invoke");
    GlobalCallbacks::Get().suspendPointHook.Invoke(true);
}

// Objects of a scene that are no game object, component or per-scene manager are destroyed with
// it explicitly.
bool TypeNeedsExplicitCleanup(const Oxlen::Type* type)
{
    return !type->IsDerivedFrom(TypeOf<GameObject>()) && !type->IsDerivedFrom(TypeOf<Oxlen::Component>()) &&
           !type->IsDerivedFrom(TypeOf<LevelGameManager>());
}

ProfilerMarkerData StringMetadata(const core::string& text)
{
    return {kOxlenProfilerMarkerDataTypeString, {}, uint32_t(text.size() + 1), text.c_str()};
}
} // namespace

LoadSceneOperation::LoadSceneOperation(MemLabelId label, OxlenScene& scene, const core::string& levelFilePath,
                                       const InternalLoadSceneParameters& parameters)
    : LoadOperation(label), m_Scene(&scene), m_LevelFilePath(levelFilePath, label), m_AwakeFromLoadQueue(label),
      m_LoadingMode(parameters.loadingMode), m_MustCompleteNextFrame(parameters.mustCompleteNextFrame),
      m_BeforeAwake(parameters.beforeAwake)
{
    m_Scene->AddRef();
}

LoadSceneOperation::~LoadSceneOperation()
{
    m_Scene->Release();
}

void LoadSceneOperation::ListLoadableObjects(const core::string& path, dynamic_array<long long>& fileIDs)
{
    PersistentManager& manager = GetPersistentManager();
    PersistentManager::AutoLock lock(manager, PersistentManager::kMutexLock);
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    manager.GetAllFileIDsAndTypesFromPath(path, fileIDs, types);
    size_t kept = 0;
    for (size_t i = 0; i < fileIDs.size(); ++i)
    {
        // A global manager read from a content file would stand beside the running one.
        const Oxlen::Type* type = i < types.size() ? types[i] : nullptr;
        if (type == nullptr || !type->IsDerivedFrom(TypeOf<GlobalGameManager>()))
            fileIDs[kept++] = fileIDs[i];
    }
    fileIDs.resize_uninitialized(kept);
}

void LoadSceneOperation::ListLevelFileObjects(dynamic_array<long long>& loadList,
                                              dynamic_array<size_t>& cleanupPositions,
                                              dynamic_array<size_t>& awakePositions)
{
    PersistentManager& manager = GetPersistentManager();
    PersistentManager::AutoLock lock(manager, PersistentManager::kMutexLock);
    dynamic_array<long long> fileIDs(kMemTempAlloc);
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    manager.GetAllFileIDsAndTypesFromPath(m_LevelFilePath, fileIDs, types);
    for (size_t i = 0; i < fileIDs.size(); ++i)
    {
        const Oxlen::Type* type = i < types.size() ? types[i] : nullptr;
        // The global managers come from the global managers' file only.
        if (type != nullptr && type->IsDerivedFrom(TypeOf<GlobalGameManager>()))
            continue;
        const size_t position = loadList.size();
        loadList.push_back(fileIDs[i]);
        // Without a type entry the object is awoken with the time-sliced assets.
        if (type == nullptr)
            continue;
        if (TypeNeedsExplicitCleanup(type))
            cleanupPositions.push_back(position);
        if (!IsTimeslicableSceneAsset(type))
            awakePositions.push_back(position);
    }
}

void LoadSceneOperation::Perform()
{
    const core::string scenePath = m_Scene->GetPath();
    const ProfilerMarkerData metadata[] = {StringMetadata(scenePath), StringMetadata(m_LevelFilePath)};
    profiler_emit(&s_LoadSceneMarker, kOxlenProfilerMarkerEventTypeBegin, 2, metadata);
    PersistentManager& manager = GetPersistentManager();
    const core::string sharedAssetsPath = m_Scene->GetSharedAssetsPath();

    // What the shared-assets file lists to load first.
    dynamic_array<int32_t> preload(kMemTempAlloc);
    if (!sharedAssetsPath.empty())
    {
        const int32_t preloadID = manager.GetInstanceIDFromPathAndFileID(sharedAssetsPath, 1);
        Object* object = InstanceIDToObjectPartiallyLoadedThreadSafe(preloadID, true);
        // Only preload data is read ahead: the first object may be anything in a damaged file.
        const Oxlen::Type* firstType = preloadID != 0 ? manager.GetSerializedType(preloadID) : nullptr;
        if (object == nullptr && firstType != nullptr && firstType->IsDerivedFrom(TypeOf<PreloadData>()))
            object = manager.ReadObjectThreaded(preloadID, PersistentManager::kLockFlagNone);
        if (object != nullptr && object->IsDerivedFrom<PreloadData>())
            static_cast<PreloadData*>(object)->GetInstanceIDArray(preload);
        const auto isGlobalManager = [&manager](int32_t instanceID)
        {
            const Oxlen::Type* type = manager.GetSerializedType(instanceID);
            return type != nullptr && type->IsDerivedFrom(TypeOf<GlobalGameManager>());
        };
        preload.erase(std::remove_if(preload.begin(), preload.end(), isGlobalManager), preload.end());
    }
    dynamic_array<long long> sharedList(kMemTempAlloc);
    if (!sharedAssetsPath.empty())
        ListLoadableObjects(sharedAssetsPath, sharedList);

    dynamic_array<long long> loadList(kMemTempAlloc);
    dynamic_array<size_t> cleanupPositions(kMemTempAlloc);
    dynamic_array<size_t> awakePositions(kMemTempAlloc);
    ListLevelFileObjects(loadList, cleanupPositions, awakePositions);

    LoadProgress progress(&m_Progress, kReadProgress, float(preload.size() + sharedList.size() + loadList.size()));
    progress.AddCallback(&AddToTimeSliceAwakeFromLoadQueueProgressCallback, &GetAwakeQueue());
    manager.LoadObjectsThreaded(preload.data(), int(preload.size()), progress, false, PersistentManager::kLockFlagNone);
    preload.clear_dealloc();
    if (!sharedList.empty())
    {
        dynamic_array<int32_t> sharedIDs(sharedList.size(), 0, kMemTempAlloc);
        manager.LoadFileCompletelyThreaded(sharedAssetsPath, sharedList.data(), sharedIDs.data(),
                                           int(sharedList.size()), PersistentManager::kLoadFlagNone, progress,
                                           PersistentManager::kLockFlagNone);
    }
    manager.ExtractTimeSliceAwakeFromLoadQueue(GetAwakeQueue(), PersistentManager::kLockFlagNone);

    manager.Lock(PersistentManager::kMutexLock);
    dynamic_array<int32_t> instanceIDs(loadList.size(), 0, kMemTempAlloc);
    if (!loadList.empty())
        manager.LoadFileCompletelyThreaded(m_LevelFilePath, loadList.data(), instanceIDs.data(), int(loadList.size()),
                                           PersistentManager::kLoadFlagPreallocateIDs, progress,
                                           PersistentManager::kMutexLock);

    dynamic_array<int32_t>& cleanup = m_Scene->GetExplicitCleanupList();
    cleanup.clear();
    for (const size_t position : cleanupPositions)
        cleanup.push_back(instanceIDs[position]);
    dynamic_array<int32_t> awake(kMemTempAlloc);
    awake.reserve(awakePositions.size());
    for (const size_t position : awakePositions)
        awake.push_back(instanceIDs[position]);
    manager.ExtractAwakeFromLoadQueue(awake.data(), awake.size(), m_AwakeFromLoadQueue, PersistentManager::kMutexLock);
    manager.ExtractTimeSliceAwakeFromLoadQueue(GetAwakeQueue(), PersistentManager::kMutexLock);

    // Scriptable objects stored in the scene go with it.
    for (const AwakeFromLoadQueue::Item& item : m_AwakeFromLoadQueue.GetItems(AwakeFromLoadQueue::kMaxQueues - 1))
    {
        const DuviZaderadir* host = dynamic_cast<const DuviZaderadir*>(item.object);
        if (host != nullptr && host->IsScriptableObject())
            cleanup.push_back(item.instanceID);
    }

    CloseStreams();
    m_Progress = kReadProgress;
    manager.Unlock(PersistentManager::kMutexLock);
    profiler_end(&s_LoadSceneMarker);
}

void LoadSceneOperation::CloseStreams()
{
    PersistentManager& manager = GetPersistentManager();
    for (const core::string& path : {m_LevelFilePath, m_Scene->GetSharedAssetsPath()})
    {
        if (!path.empty() && !manager.HasMemoryOrCachedSerializedFile(path))
            manager.UnloadStream(path, true);
    }
}

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    if (m_CompletionSeen || GetState() != kPerformed)
        return true;
    // Activation comes at the earliest with the next step after reading and slicing both ended.
    m_CompletionSeen = true;
    return false;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.BeginIntegrateMainThread(m_Scene);
    GetAwakeQueue().Clear();
    InvokeSuspendPointHook();
    {
        ProfilerMarkerScope sample(s_IntegrateMarker);
        switch (m_LoadingMode)
        {
            case kSceneLoadSingle:
                PlayerLoadSceneFromThread();
                break;
            case kSceneLoadAdditive:
            case kSceneLoadEditorAdditiveOpen:
                PostLoadSceneAdditive();
                break;
            case kSceneLoadFirstScene:
                CompleteLoadFirstScene();
                break;
            default:
                break;
        }
    }
    InvokeSuspendPointHook();
    scenes.EndIntegrateMainThread(m_Scene, m_LoadingMode);
    m_AwakeFromLoadQueue.Clear();
    m_Progress = 1.0f;
}

void LoadSceneOperation::PlayerLoadSceneFromThread()
{
    SingleSceneLoadPre();
    m_AwakeFromLoadQueue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence();
    SingleSceneLoadPost(m_Scene, m_LoadingMode);
}

void LoadSceneOperation::PostLoadSceneAdditive()
{
    m_AwakeFromLoadQueue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence();
    InvokeSuspendPointHook();
}

void LoadSceneOperation::CompleteLoadFirstScene()
{
    PlayerLoadSceneFromThread();
    InvokeSuspendPointHook();
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void LoadSceneOperation::CompleteAwakeSequence()
{
    m_Scene->ExtractLevelGameManagers(m_AwakeFromLoadQueue);
    const bool additive = m_LoadingMode == kSceneLoadAdditive || m_LoadingMode == kSceneLoadEditorAdditiveOpen ||
                          m_LoadingMode == kSceneLoadPreview;
    if (!additive)
        m_Scene->RegisterLevelGameManagersWithManagerContext();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    const int handle = m_Scene->GetHandle();
    if (m_LoadingMode == kSceneLoadPreview)
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::previewSceneLoadedBeforeAwake> sample(
            "previewSceneLoadedBeforeAwake.Invoke");
        callbacks.previewSceneLoadedBeforeAwake.Invoke(handle, m_AwakeFromLoadQueue, m_LoadingMode, m_BeforeAwake);
    }
    else
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::sceneLoadedBeforeAwake> sample("sceneLoadedBeforeAwake.Invoke");
        callbacks.sceneLoadedBeforeAwake.Invoke(handle, m_AwakeFromLoadQueue, m_LoadingMode, m_BeforeAwake);
    }
    m_AwakeFromLoadQueue.PersistentManagerAwakeFromLoad(nullptr, false);
    if (m_LoadingMode != kSceneLoadPreview)
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::sceneLoadedAfterAwake> sample("sceneLoadedAfterAwake.Invoke");
        callbacks.sceneLoadedAfterAwake.Invoke(handle, m_AwakeFromLoadQueue, m_LoadingMode);
    }
}
