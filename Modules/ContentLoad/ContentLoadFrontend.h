#pragma once
// ContentLoadFrontend: the main-thread side of content loading and the only object scripts talk to.
// It owns every content file and every load in flight, hands out the 64-bit ids scripts hold,
// checks dependencies and unload rules, hands loads to the back end, integrates what the back end
// read within a budget per frame (ContentLoadIntegration.cpp), keeps loaded objects alive against
// the asset collector and keeps content scenes out of the scene manager's ordinary unloading.
//
// Main thread only, except NotifyFileLoadComplete, which the back end calls from a job thread.
#include <cstdint>

#include "Modules/ContentLoad/ContentLoadFile.h"
#include "Modules/ContentLoad/ContentLoadInterfaces.h"
#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/ThreadPriority.h"

class OxlenScene;
class ScriptingExceptionPtr;
struct ContentLoadFileContext;
struct ContentSceneParameters;

// What a wait waits for: a file's load (a scene file's integration) or, without a file, a fence.
struct CompletionWaitCondition
{
    ContentLoadFile* file;
    JobFence fence;
};

// True when the condition holds; false without one.
bool IsWaitComplete(const CompletionWaitCondition* condition);

class ContentLoadFrontend final : public IContentLoadFrontendBEInterface
{
public:
    // What one integration pass or time slice ended with.
    enum IntegrationResult : int
    {
        kIntegrationBudgetSpent = 0,
        // A file waits for more objects from the back end.
        kIntegrationWaitingForObjects = 1,
        kIntegrationStopped = 2,
    };

    // The back end is made on the first load, with `createBackend`.
    explicit ContentLoadFrontend(ContentLoadBackendFactory createBackend);
    // Records still held are freed; their objects are left to the world's teardown.
    ~ContentLoadFrontend() override;
    ContentLoadFrontend(const ContentLoadFrontend&) = delete;
    ContentLoadFrontend& operator=(const ContentLoadFrontend&) = delete;

    // Loading. 0, with the exception set, when a dependency is refused; nothing is created then.
    ContentFileId LoadContentFileAsync(uint64_t namespaceId, const core::string& path,
                                       const ContentFileId* dependencies, size_t count, const JobFence& fence,
                                       ScriptingExceptionPtr* exception);
    ContentFileId LoadSceneAsync(uint64_t namespaceId, const core::string& path, const core::string& sceneName,
                                 const ContentSceneParameters& parameters, const ContentFileId* dependencies,
                                 size_t count, const JobFence& fence, ScriptingExceptionPtr* exception);
    // Placeholder ids give null slots; false, with the exception set, at the first refused id.
    bool LookupDependencies(dynamic_array<ContentLoadFile*>& out, const ContentFileId* ids, size_t count,
                            ScriptingExceptionPtr* exception);

    // Files. An id that is not a live file of the right kind gives a neutral answer (0, an empty
    // array, a null fence with an invalid-operation exception).
    JobFence ContentFile_UnloadAsync(ContentFileId id, ScriptingExceptionPtr* exception);
    int32_t ContentFile_GetObject(ContentFileId id, int64_t localFileId) const;
    dynamic_array<int32_t> ContentFile_GetObjects(ContentFileId id) const;
    int32_t ContentFile_GetLoadingStatus(ContentFileId id) const;
    bool ContentFile_IsHandleValid(ContentFileId id) const;

    // Content scenes.
    int32_t ContentSceneFile_GetScene(ContentFileId id) const;
    int32_t ContentSceneFile_GetStatus(ContentFileId id) const;
    bool ContentSceneFile_IsHandleValid(ContentFileId id) const;
    void ContentSceneFile_IntegrateAtEndOfFrame(ContentFileId id, ScriptingExceptionPtr* exception);
    // True when the unload was started or a failed scene was released.
    bool ContentSceneFile_UnloadAtEndOfFrame(ContentFileId id);

    // Blocking waits; a timeout of 0 waits as long as it takes. True when the load (or the fence)
    // completed.
    bool WaitForLoadCompletion(ContentFileId id, int timeoutMs);
    bool ContentSceneFile_WaitForCompletion(ContentFileId id, int timeoutMs);
    bool WaitForJobCompletion(const JobFence& fence, int timeoutMs);
    bool WaitForCompletion(const CompletionWaitCondition& condition, int timeoutMs);

    dynamic_array<ContentFileId> GetContentFiles(uint64_t namespaceId) const;
    dynamic_array<ContentFileId> GetSceneFiles(uint64_t namespaceId) const;

    // The priority decides the integration budget.
    void SetLoadingPriority(ThreadPriority priority);
    ThreadPriority GetLoadingPriority() const { return m_Priority; }
    int GetIntegrationBudgetMs() const { return m_IntegrationBudgetMs; }

    // The player-loop step: pending scene unloads, one integration pass, requested scene integrations.
    void UpdatePreloading();
    // At quit: finishes every pending load.
    void WaitForAllOperations();

    // Integration (ContentLoadIntegration.cpp). Results are IntegrationResult values.
    int UpdateMainThreadIntegration(int budgetMs, const CompletionWaitCondition* condition);
    int MainThreadIntegrateTimeSliced(ContentLoadFileContext& context, int budgetMs);
    void MainThreadIntegrate(ContentLoadFileContext* context);
    bool TryIntegrateUnload(ContentLoadFile* file, bool threaded);
    void IntegratePendingScenes();
    void UnloadPendingScenes();

    void NotifyFileLoadComplete() override;

private:
    ContentLoadFile* FindFile(ContentFileId id) const;
    ContentLoadFile* FindSceneFile(ContentFileId id) const;
    void LazyInit();
    // Steps shared by both loads: the records, the table entry, the hand-over to the back end.
    ContentLoadFileContext* BeginLoad(uint64_t namespaceId, const core::string& path,
                                      dynamic_array<ContentLoadFile*>&& dependencies, const JobFence& fence,
                                      const char* diagnosticFormat, const ContentFileId* ids, size_t count);
    void QueueLoad(ContentLoadFileContext* context);
    void DestroyContext(ContentLoadFileContext* context);
    // Forgets a scene file: out of both tables, no longer a dependent, its record freed.
    void ForgetSceneFile(ContentLoadFile* file);
    void FreeFile(ContentLoadFile* file);
    void AwakeSceneQueues(ContentLoadFileContext& context);
    void IntegrateScene(ContentLoadFileContext& context);

    static void RegisterGCObjectsStatic(const void* self, dynamic_array<int32_t, 0>& ids);
    static bool CanUnloadSceneCallbackStatic(OxlenScene* scene, core::string& message, void* self);
    static void OnSceneUnloadedStatic(const void* self, int handle);
    static void UnloadThreaded_Part2(ContentLoadFile* file);
    static void UnloadThreadedJob(void* file);

    ThreadPriority m_Priority = kBelowNormalPriority;
    dynamic_array<ContentLoadFileContext*> m_PendingContexts;
    dynamic_array<ContentLoadFile*> m_PendingUnloads;
    dynamic_array<ContentFileId> m_PendingSceneUnloads;
    dynamic_array<ContentLoadFileContext*> m_EndOfFrameIntegrations;
    core::hash_map<ContentFileId, ContentLoadFileContext*> m_ScenesWaitingToIntegrate;
    core::hash_map<ContentFileId, ContentLoadFile*> m_Files;
    core::hash_map<OxlenScene*, ContentFileId> m_SceneFiles;
    ContentFileId m_NextFileId = kFirstContentFileId;
    int m_IntegrationBudgetMs = 4;
    // The allocation root "LoadedContentOverhead" and the label of the file records under it.
    void* m_OverheadRoot;
    MemLabelId m_FileLabel;
    ContentLoadBackendFactory m_CreateBackend;
    IContentLoadBackendInterface* m_Backend = nullptr;
    CappedSemaphore m_LoadCompleted;
    // An integration pass is running: awakes that wait again must not start another.
    bool m_Integrating = false;
};

// The engine's front end exists between these two (a start-up record runs them).
void InitializeContentLoadSystem(void* = nullptr);
void ShutdownContentLoadSystem(void* = nullptr);
// Null outside that span.
ContentLoadFrontend* GetContentLoadFrontend();
// Tests: the engine's front end over another back end (same lifetime functions).
void InitializeContentLoadSystemWithBackend(ContentLoadBackendFactory createBackend);
