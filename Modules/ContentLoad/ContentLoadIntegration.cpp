// Main-thread integration of content files: objects the back end read are registered and awoken a
// slice of time per frame, one file after the other in request order (so dependencies, requested
// first, come first), unloads are carried out once their file has been integrated, content scenes
// join the scene manager when asked, and the blocking waits integrate until what they wait for holds.
#include <cinttypes>

#include "Modules/ContentLoad/ContentLoadDiagnostics.h"
#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Modules/ContentLoad/ContentLoadFrontend.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/LoadingClock.h"
#include "Runtime/PreloadManager/SaveAndLoadHelper.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
profiling::Marker s_IntegrateUpdateMarker(profiling::kProfilerCategoryLoading, "ContentLoadFrontend.IntegrateUpdate",
                                          0);
profiling::Marker s_IntegrateTimeSlicedMarker(profiling::kProfilerCategoryLoading, "ContentLoad.IntegrateTimeSliced",
                                              0);
profiling::Marker s_IntegrateMarker(profiling::kProfilerCategoryLoading, "ContentLoad.Integrate", 0);
profiling::Marker s_WaitForCompletionMarker(profiling::kProfilerCategoryLoading, "ContentLoad.WaitForCompletion", 0);

// A wait sleeps at most this long at a time, and lets the suspend-point hook run this often.
constexpr int kWaitSleepMs = 1;
constexpr uint64_t kSuspendPointIntervalMs = 16;
// The slice of integration each round of a wait does.
constexpr int kWaitIntegrationBudgetMs = 2;

bool SameFence(const JobFence& a, const JobFence& b)
{
    return a.handle == b.handle && a.manual == b.manual;
}

int ElapsedMs(uint64_t start)
{
    return int(LoadingClock::ElapsedMilliseconds(start));
}

void AwakeSingleObjectIfNeeded(ContentLoadFileContext& context, Object& object)
{
    if (!context.pendingAwake.erase(object.GetInstanceID()))
        return;
    Object::RegisterInstanceID(&object);
    object.AwakeFromLoad(kDidLoadFromDisk);
}

// Consulted before the persistent manager when the main thread follows a reference to an object
// that is not registered yet: an object of the file being integrated awakes out of queue order.
Object* LoadObjectImmediateHookCallback(int32_t instanceID, void* userData)
{
    ContentLoadFileContext& context = *static_cast<ContentLoadFileContext*>(userData);
    if (context.pendingAwake.find(instanceID) == context.pendingAwake.end())
        return nullptr;
    auto found = context.instanceIDToObject.find(instanceID);
    if (found == context.instanceIDToObject.end() || found->second == nullptr)
        return nullptr;
    AwakeSingleObjectIfNeeded(context, *found->second);
    return found->second;
}

// Removes the hook on every way out of a time slice.
struct ScopedLoadObjectImmediateHook
{
    explicit ScopedLoadObjectImmediateHook(ContentLoadFileContext& context)
    {
        SetLoadObjectImmediateCallback(&LoadObjectImmediateHookCallback, &context);
    }
    ~ScopedLoadObjectImmediateHook() { SetLoadObjectImmediateCallback(nullptr, nullptr); }
    ScopedLoadObjectImmediateHook(const ScopedLoadObjectImmediateHook&) = delete;
    ScopedLoadObjectImmediateHook& operator=(const ScopedLoadObjectImmediateHook&) = delete;
};

// Objects the back end produced but never handed over were not read: they are not exposed (their
// references read as null) and are freed now, as nothing else would free them.
void DestroyUnintegratedObjects(ContentLoadFileContext& context)
{
    if (context.pendingAwake.empty())
        return;
    for (ObjectMetadata& metadata : context.file->result.objects)
    {
        if (metadata.object == nullptr || context.pendingAwake.find(metadata.instanceID) == context.pendingAwake.end())
            continue;
        delete_object_internal_step2(metadata.object);
        metadata.object = nullptr;
    }
    context.pendingAwake.clear();
}

Object* FindSceneObject(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}
} // namespace

bool IsWaitComplete(const CompletionWaitCondition* condition)
{
    if (condition == nullptr)
        return false;
    if (condition->file == nullptr)
        return IsFenceDone(condition->fence);
    if (condition->file->isScene)
        return condition->file->sceneStatus != kContentSceneInProgress;
    return condition->file->loadingStatus != kContentLoadInProgress;
}

void ContentLoadFrontend::UpdatePreloading()
{
    UnloadPendingScenes();
    UpdateMainThreadIntegration(m_IntegrationBudgetMs, nullptr);
    IntegratePendingScenes();
}

int ContentLoadFrontend::UpdateMainThreadIntegration(int budgetMs, const CompletionWaitCondition* condition)
{
    // An object's awake that waits for a load must not integrate the file being integrated again.
    if (m_Integrating)
        return kIntegrationStopped;
    ProfilerMarkerScope sample(s_IntegrateUpdateMarker);
    m_Integrating = true;
    const uint64_t start = LoadingClock::Now();
    size_t unloadCursor = 0;
    size_t contextCursor = 0;
    int result = kIntegrationStopped;
    for (;;)
    {
        const int remaining = budgetMs - ElapsedMs(start);
        const bool unloadPending = unloadCursor < m_PendingUnloads.size();
        const bool contextPending = contextCursor < m_PendingContexts.size();
        if (remaining <= 0 || IsWaitComplete(condition) || (!unloadPending && !contextPending))
            break;
        if (unloadPending)
        {
            ContentLoadFile* file = m_PendingUnloads[unloadCursor];
            const bool waitedFor = condition != nullptr && condition->file == nullptr &&
                                   SameFence(condition->fence, file->unloadFence);
            if (TryIntegrateUnload(file, !waitedFor))
            {
                ++unloadCursor;
                continue;
            }
            // Still loading, and no file ahead of it left to integrate: nothing can progress now.
            if (!contextPending)
                break;
        }
        ContentLoadFileContext* context = m_PendingContexts[contextCursor];
        const int sliced = MainThreadIntegrateTimeSliced(*context, remaining);
        if (sliced != kIntegrationStopped)
        {
            result = sliced;
            break;
        }
        ContentLoadFile& file = *context->file;
        if (!file.isScene)
            MainThreadIntegrate(context);
        else if (context->success.load(std::memory_order_acquire))
        {
            file.sceneStatus = kContentSceneWaitingToIntegrate;
            m_ScenesWaitingToIntegrate.insert(file.id, context);
            if (context->autoIntegrate)
                ContentSceneFile_IntegrateAtEndOfFrame(file.id, nullptr);
            if (ContentFileDebugEnabled())
                ContentFileDebugPrint(file.id, "scene Timesliced integration complete. Status: %s",
                                      GetContentSceneStatusName(file.sceneStatus));
        }
        else
        {
            file.sceneStatus = kContentSceneFailed;
            // Reported as failed to status queries too, not as loading for ever.
            file.loadingStatus = kContentLoadFailed;
            ErrorStringMsg("Scene load %s failed", file.path.c_str());
            // The scene is never integrated: the objects waiting for it are never registered.
            for (int queueIndex = 0; queueIndex < AwakeFromLoadQueue::kMaxQueues; ++queueIndex)
            {
                for (const AwakeFromLoadQueue::Item& item : context->sceneAwakeQueue.GetItems(queueIndex))
                    context->pendingAwake.insert(item.instanceID);
            }
            DestroyUnintegratedObjects(*context);
            DestroyContext(context);
        }
        ++contextCursor;
    }
    m_PendingUnloads.erase(m_PendingUnloads.begin(), m_PendingUnloads.begin() + unloadCursor);
    m_PendingContexts.erase(m_PendingContexts.begin(), m_PendingContexts.begin() + contextCursor);
    m_Integrating = false;
    return result;
}

int ContentLoadFrontend::MainThreadIntegrateTimeSliced(ContentLoadFileContext& context, int budgetMs)
{
    ProfilerMarkerScope sample(s_IntegrateTimeSlicedMarker);
    const uint64_t start = LoadingClock::Now();
    // Read once, first: when it is set, every object the back end publishes is in the queue.
    const bool backendDone = context.backendDone.load(std::memory_order_acquire);
    ScopedLoadObjectImmediateHook hook(context);
    Object* object = nullptr;
    while (context.integrateQueue.pop_front(object))
    {
        AwakeSingleObjectIfNeeded(context, *object);
        if (ElapsedMs(start) > budgetMs)
            return kIntegrationBudgetSpent;
    }
    return backendDone ? kIntegrationStopped : kIntegrationWaitingForObjects;
}

void ContentLoadFrontend::MainThreadIntegrate(ContentLoadFileContext* context)
{
    ContentLoadFile& file = *context->file;
    if (context->usedPersistentManager.load(std::memory_order_acquire))
    {
        PersistentManager& persistent = GetPersistentManager();
        persistent.Lock(PersistentManager::kMutexLock);
        persistent.LoadAndIntegrateAllPreallocatedObjects(PersistentManager::kLockFlagNone);
        persistent.Unlock(PersistentManager::kMutexLock);
    }
    {
        ProfilerMarkerScope sample(s_IntegrateMarker);
        file.loadingStatus = context->success.load(std::memory_order_acquire) ? kContentLoadCompleted
                                                                              : kContentLoadFailed;
        if (file.isScene)
            IntegrateScene(*context);
    }
    if (ContentFileDebugEnabled())
        ContentFileDebugPrint(file.id, "Integrate complete. Status: %s(%d)",
                              file.loadingStatus == kContentLoadCompleted ? "Complete" : "Failed", file.loadingStatus);
    DestroyUnintegratedObjects(*context);
    DestroyContext(context);
}

void ContentLoadFrontend::IntegrateScene(ContentLoadFileContext& context)
{
    ContentLoadFile& file = *context.file;
    OxlenScene* scene = file.scene;
    RuntimeSceneManager& scenes = GetSceneManager();
    const SceneLoadingMode mode = SceneLoadingMode(context.sceneLoadMode);
    const bool single = mode == kSceneLoadSingle;
    scenes.BeginIntegrateMainThread(scene);
    if (single)
        SingleSceneLoadPre();
    AwakeFromLoadQueue& queue = context.sceneAwakeQueue;
    queue.RegisterObjectInstanceIDs();
    scene->ExtractLevelGameManagers(queue);
    if (single)
        scene->RegisterLevelGameManagersWithManagerContext();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    const int handle = scene->GetHandle();
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::sceneLoadedBeforeAwake> sample("sceneLoadedBeforeAwake.Invoke");
        callbacks.sceneLoadedBeforeAwake.Invoke(handle, queue, mode, false);
    }
    AwakeSceneQueues(context);
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::sceneLoadedAfterAwake> sample("sceneLoadedAfterAwake.Invoke");
        callbacks.sceneLoadedAfterAwake.Invoke(handle, queue, mode);
    }
    if (single)
        SingleSceneLoadPost(scene, kSceneLoadSingle);
    scenes.EndIntegrateMainThread(scene, mode);
    file.sceneStatus = kContentSceneComplete;
}

void ContentLoadFrontend::AwakeSceneQueues(ContentLoadFileContext& context)
{
    for (int queueIndex = 0; queueIndex < AwakeFromLoadQueue::kMaxQueues; ++queueIndex)
    {
        const dynamic_array<AwakeFromLoadQueue::Item>& items = context.sceneAwakeQueue.GetItems(queueIndex);
        const ExecutionRestrictions previous = GetExecutionRestrictions();
        if (queueIndex == 1)
            SetExecutionRestrictions(kRestrictSendMessage);
        // Game objects compute their active state afresh, as a load from disk does.
        for (const AwakeFromLoadQueue::Item& item : items)
        {
            if (item.instanceID == 0)
                continue;
            if (GameObject* gameObject = dynamic_cast<GameObject*>(FindSceneObject(item.instanceID)))
                gameObject->MarkActiveCacheUnknown();
        }
        // An awake may destroy later items: each is found again by id.
        for (const AwakeFromLoadQueue::Item& item : items)
        {
            if (item.instanceID == 0)
                continue;
            if (Object* object = FindSceneObject(item.instanceID))
                object->AwakeFromLoad(kDidLoadFromDisk);
        }
        if (queueIndex == 1)
            SetExecutionRestrictions(previous);
    }
}

bool ContentLoadFrontend::TryIntegrateUnload(ContentLoadFile* file, bool threaded)
{
    if (file->loadingStatus == kContentLoadInProgress)
        return false;
    {
        AutoObjectLockForWrite lock;
        for (ObjectMetadata& metadata : file->result.objects)
        {
            if (metadata.object == nullptr)
                continue;
            // Scripts or the asset collector may have destroyed the object already.
            if (Object::IDToPointer(metadata.instanceID) != metadata.object)
            {
                metadata.object = nullptr;
                continue;
            }
            delete_object_internal_step1(metadata.object);
        }
    }
    if (threaded)
        ScheduleJobWithoutFence(&UnloadThreadedJob, file);
    else
        UnloadThreaded_Part2(file);
    return true;
}

void ContentLoadFrontend::UnloadThreadedJob(void* file)
{
    UnloadThreaded_Part2(static_cast<ContentLoadFile*>(file));
}

void ContentLoadFrontend::UnloadThreaded_Part2(ContentLoadFile* file)
{
    for (ObjectMetadata& metadata : file->result.objects)
    {
        if (metadata.object != nullptr)
            delete_object_internal_step2(metadata.object);
    }
    JobFence fence = file->unloadFence;
    const MemLabelId label = file->label;
    OXLEN_DELETE(file, label);
    CompleteManualJobFence(fence);
}

void ContentLoadFrontend::IntegratePendingScenes()
{
    // Integration runs scripts, which may ask for more: those wait for the next step.
    dynamic_array<ContentLoadFileContext*> requested(kMemTempAlloc);
    requested.swap(m_EndOfFrameIntegrations);
    for (ContentLoadFileContext* context : requested)
        MainThreadIntegrate(context);
}

void ContentLoadFrontend::UnloadPendingScenes()
{
    dynamic_array<ContentFileId> requested(kMemTempAlloc);
    requested.swap(m_PendingSceneUnloads);
    RuntimeSceneManager& scenes = GetSceneManager();
    for (const ContentFileId id : requested)
    {
        ContentLoadFile* file = FindSceneFile(id);
        if (file == nullptr)
            continue;
        // The scene-unloaded callback frees the record: the scene is held until it is deleted.
        OxlenScene* scene = file->scene;
        scene->AddRef();
        scenes.UnloadSceneInternal(scene, kUnloadAllEmbeddedSceneObjects);
        scenes.RemoveAndDeleteScene(scene);
        scene->Release();
    }
}

bool ContentLoadFrontend::WaitForCompletion(const CompletionWaitCondition& condition, int timeoutMs)
{
    ProfilerMarkerScope sample(s_WaitForCompletionMarker);
    const bool diagnostics = ContentFileDebugEnabled();
    const uint64_t fileId = condition.file != nullptr ? condition.file->id : 0;
    if (diagnostics)
        ContentFileDebugPrint(fileId, "WaitForCompletion");
    if (m_Integrating)
    {
        // From an object's awake: the integration it waits for cannot run until that awake returns.
        ErrorStringMsg("Cannot wait for a ContentFile while content is being integrated.");
        return IsWaitComplete(&condition);
    }
    const uint64_t start = LoadingClock::Now();
    uint64_t lastSuspendPoint = start;
    while (!IsWaitComplete(&condition))
    {
        UpdateMainThreadIntegration(kWaitIntegrationBudgetMs, &condition);
        if (IsWaitComplete(&condition))
            break;
        if (BackgroundJobQueue* jobs = GetBackgroundJobQueue())
            jobs->ExecuteMainThreadJobs();
        if (LoadingClock::ElapsedMilliseconds(lastSuspendPoint) < kSuspendPointIntervalMs)
            (void)m_LoadCompleted.WaitForSignal(kWaitSleepMs);
        else
        {
            profiling::CallbacksProfiler<&GlobalCallbacks::suspendPointHook> hook("suspendPointHook.Invoke");
            GlobalCallbacks::Get().suspendPointHook.Invoke(true);
            lastSuspendPoint = LoadingClock::Now();
        }
        if (timeoutMs != 0 && ElapsedMs(start) > timeoutMs)
            break;
    }
    const bool complete = IsWaitComplete(&condition);
    if (diagnostics)
        ContentFileDebugPrint(fileId, "WaitForCompletion Completed. Result: %s", complete ? "Succeeded" : "Timed out");
    return complete;
}

void ContentLoadFrontend::WaitForAllOperations()
{
    while (!m_PendingContexts.empty())
    {
        // Noted first: the wait destroys the context.
        ContentLoadFile* file = m_PendingContexts[0]->file;
        const ContentFileId id = file->id;
        WaitForCompletion(CompletionWaitCondition{file, JobFence()}, 0);
        // A scene that waits for its script's request is integrated too: the player is quitting.
        if (file->isScene && file->sceneStatus == kContentSceneWaitingToIntegrate)
            ContentSceneFile_IntegrateAtEndOfFrame(id, nullptr);
    }
    UpdatePreloading();
}
