#include "Modules/ContentLoad/ContentLoadFrontend.h"

#include <cinttypes>

#include "Modules/ContentLoad/ContentLoadDiagnostics.h"
#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ContentLoadFrontend* s_Frontend = nullptr;

RegisterRuntimeInitializeAndCleanup s_ContentLoadSystemLifetime(&InitializeContentLoadSystem,
                                                                &ShutdownContentLoadSystem, 0);

// Carries only the allocation root under which file records are counted.
struct DummyMemoryRoot
{
};

void SetException(ScriptingExceptionPtr* out, const ScriptingExceptionPtr& exception)
{
    if (out != nullptr)
        *out = exception;
}

// "2, 3, " for the diagnostic lines.
core::string FormatDependencyIds(const ContentFileId* ids, size_t count)
{
    core::string text(kMemTempAlloc);
    char number[32];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(number, sizeof(number), "%" PRIu64 ", ", ids[i]);
        text += number;
    }
    return text;
}
} // namespace

ContentLoadFrontend::ContentLoadFrontend(ContentLoadBackendFactory createBackend)
    : m_PendingContexts(kMemDynamicArray), m_PendingUnloads(kMemDynamicArray), m_PendingSceneUnloads(kMemDynamicArray),
      m_EndOfFrameIntegrations(kMemDynamicArray), m_ScenesWaitingToIntegrate(kMemHashMap), m_Files(kMemHashMap),
      m_SceneFiles(kMemHashMap),
      m_OverheadRoot(
          OXLEN_NEW_AUTOLABEL(DummyMemoryRoot, kMemSerialization, "ContentLoadSystem", "LoadedContentOverhead")),
      m_FileLabel(CreateMemLabel(kMemSerializationId, m_OverheadRoot)), m_CreateBackend(createBackend),
      m_LoadCompleted(1)
{
    GetGCSharedAssetsMarkCallbackArray().Register(nullptr, &RegisterGCObjectsStatic, this);
    RuntimeSceneManager::RegisterCanUnloadSceneCallback(&CanUnloadSceneCallbackStatic, this);
    GlobalCallbacks::Get().didUnloadScene.Register(nullptr, &OnSceneUnloadedStatic, this);
}

ContentLoadFrontend::~ContentLoadFrontend()
{
    GetGCSharedAssetsMarkCallbackArray().Unregister(&RegisterGCObjectsStatic, this);
    RuntimeSceneManager::UnregisterCanUnloadSceneCallback(&CanUnloadSceneCallbackStatic, this);
    GlobalCallbacks::Get().didUnloadScene.Unregister(&OnSceneUnloadedStatic, this);
    // The back end goes first: its jobs may still fill contexts.
    if (m_Backend != nullptr)
        OXLEN_DELETE(m_Backend, kMemDefault);
    for (ContentLoadFileContext* context : m_PendingContexts)
        DestroyContext(context);
    for (ContentLoadFileContext* context : m_EndOfFrameIntegrations)
        DestroyContext(context);
    for (auto& entry : m_ScenesWaitingToIntegrate)
        DestroyContext(entry.second);
    for (auto& entry : m_Files)
        FreeFile(entry.second);
    for (ContentLoadFile* file : m_PendingUnloads)
        FreeFile(file);
    DummyMemoryRoot* root = static_cast<DummyMemoryRoot*>(m_OverheadRoot);
    OXLEN_DELETE(root, kMemSerialization);
}

void ContentLoadFrontend::LazyInit()
{
    if (m_Backend == nullptr)
        m_Backend = m_CreateBackend(kMemDefault, kMemTempBackgroundJobAlloc, this);
}

bool ContentLoadFrontend::LookupDependencies(dynamic_array<ContentLoadFile*>& out, const ContentFileId* ids,
                                             size_t count, ScriptingExceptionPtr* exception)
{
    out.assign(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        if (ids[i] == kContentFileIdPlaceholder)
            continue;
        if (ids[i] == kInvalidContentFileId)
        {
            SetException(exception, Scripting::CreateArgumentException("Uninitialized ContentFile dependency passed at index %d.",
                                                            int(i)));
            return false;
        }
        out[i] = FindFile(ids[i]);
        if (out[i] == nullptr)
        {
            // The id is 64-bit: a 32-bit format would print another number.
            SetException(exception, Scripting::CreateArgumentException("A dependency was unavailable. ID: %" PRIu64, ids[i]));
            return false;
        }
    }
    return true;
}

ContentLoadFileContext* ContentLoadFrontend::BeginLoad(uint64_t namespaceId, const core::string& path,
                                                       dynamic_array<ContentLoadFile*>&& dependencies,
                                                       const JobFence& fence, const char* diagnosticFormat,
                                                       const ContentFileId* ids, size_t count)
{
    core::string oxlenPath(path, m_FileLabel);
    ConvertSeparatorsToOxlen(oxlenPath);
    ContentLoadFile* file = OXLEN_NEW(ContentLoadFile, m_FileLabel)(m_FileLabel, m_NextFileId++, namespaceId,
                                                                    oxlenPath, std::move(dependencies));
    ContentLoadFileContext* context =
        OXLEN_NEW(ContentLoadFileContext, kMemTempBackgroundJobAlloc)(kMemTempBackgroundJobAlloc, file, fence);
    if (ContentFileDebugEnabled())
        ContentFileDebugPrint(file->id, diagnosticFormat, file->path.c_str(), FormatDependencyIds(ids, count).c_str());
    return context;
}

void ContentLoadFrontend::QueueLoad(ContentLoadFileContext* context)
{
    m_Files.insert(context->file->id, context->file);
    m_PendingContexts.push_back(context);
    m_Backend->LoadContentFile(context);
}

ContentFileId ContentLoadFrontend::LoadContentFileAsync(uint64_t namespaceId, const core::string& path,
                                                        const ContentFileId* dependencies, size_t count,
                                                        const JobFence& fence, ScriptingExceptionPtr* exception)
{
    LazyInit();
    dynamic_array<ContentLoadFile*> resolved(kMemDynamicArray);
    if (!LookupDependencies(resolved, dependencies, count, exception))
        return kInvalidContentFileId;
    ContentLoadFileContext* context = BeginLoad(namespaceId, path, std::move(resolved), fence,
                                                "Load Initiated %s. Dependencies: %s", dependencies, count);
    QueueLoad(context);
    return context->file->id;
}

ContentFileId ContentLoadFrontend::LoadSceneAsync(uint64_t namespaceId, const core::string& path,
                                                  const core::string& sceneName,
                                                  const ContentSceneParameters& parameters,
                                                  const ContentFileId* dependencies, size_t count,
                                                  const JobFence& fence, ScriptingExceptionPtr* exception)
{
    dynamic_array<ContentLoadFile*> resolved(kMemDynamicArray);
    if (!LookupDependencies(resolved, dependencies, count, exception))
        return kInvalidContentFileId;
    LazyInit();
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    if (scenes == nullptr)
    {
        SetException(exception,
                     Scripting::CreateInvalidOperationException("Content scenes cannot be loaded: no scene manager."));
        return kInvalidContentFileId;
    }
    ContentLoadFileContext* context = BeginLoad(namespaceId, path, std::move(resolved), fence,
                                                "Load Scene Initiated %s. Dependencies: %s", dependencies, count);
    context->sceneLoadMode = parameters.loadSceneMode != 0 ? kSceneLoadAdditive : kSceneLoadSingle;
    context->localPhysicsMode = parameters.localPhysicsMode;
    context->autoIntegrate = parameters.autoIntegrate;

    ContentLoadFile* file = context->file;
    OxlenScene* scene = scenes->BeginLoadingScene(file->path);
    scene->SetName(sceneName);
    scene->CreateLocalPhysicsIfNeeded(LocalPhysicsMode(parameters.localPhysicsMode));
    scene->SetLoadingState(OxlenScene::kLoading);
    // The record's reference: the scene manager may let go of the scene before the record is freed.
    scene->AddRef();
    file->isScene = true;
    file->scene = scene;
    file->sceneStatus = kContentSceneInProgress;
    m_SceneFiles.insert(scene, file->id);
    QueueLoad(context);
    return file->id;
}

JobFence ContentLoadFrontend::ContentFile_UnloadAsync(ContentFileId id, ScriptingExceptionPtr* exception)
{
    ContentLoadFile* file = FindFile(id);
    // A scene file leaves with its scene (ContentSceneFile_UnloadAtEndOfFrame): freeing it here would
    // leave the scene manager a scene whose objects are gone.
    if (file == nullptr || file->isScene)
    {
        SetException(exception, Scripting::CreateInvalidOperationException("Cannot unload ContentFile: the handle is invalid."));
        return JobFence();
    }
    if (file->dependentCount > 0)
    {
        SetException(exception, Scripting::CreateInvalidOperationException(
                                    "Cannot unload ContentFile because another ContentFile is referencing it"));
        return JobFence();
    }
    if (ContentFileDebugEnabled())
        ContentFileDebugPrint(id, "UnloadAsync Begin");
    m_Files.erase(id);
    m_PendingUnloads.push_back(file);
    file->unloadFence = CreateManualJobFence();
    file->ReleaseDependencies();
    return file->unloadFence;
}

int32_t ContentLoadFrontend::ContentFile_GetObject(ContentFileId id, int64_t localFileId) const
{
    const ContentLoadFile* file = FindFile(id);
    if (file == nullptr)
        return 0;
    auto found = file->result.objectMap.find(localFileId);
    if (found == file->result.objectMap.end() || found->second->object == nullptr)
        return 0;
    // The metadata's copy: a script may have destroyed the object itself.
    return found->second->instanceID;
}

dynamic_array<int32_t> ContentLoadFrontend::ContentFile_GetObjects(ContentFileId id) const
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    if (const ContentLoadFile* file = FindFile(id))
    {
        ids.reserve(file->result.objects.size());
        for (const ObjectMetadata& metadata : file->result.objects)
            ids.push_back(metadata.instanceID);
    }
    return ids;
}

int32_t ContentLoadFrontend::ContentFile_GetLoadingStatus(ContentFileId id) const
{
    const ContentLoadFile* file = FindFile(id);
    return file != nullptr ? file->loadingStatus : kContentLoadFailed;
}

bool ContentLoadFrontend::ContentFile_IsHandleValid(ContentFileId id) const
{
    return FindFile(id) != nullptr;
}

int32_t ContentLoadFrontend::ContentSceneFile_GetScene(ContentFileId id) const
{
    const ContentLoadFile* file = FindSceneFile(id);
    return file != nullptr ? file->scene->GetHandle() : 0;
}

int32_t ContentLoadFrontend::ContentSceneFile_GetStatus(ContentFileId id) const
{
    const ContentLoadFile* file = FindSceneFile(id);
    return file != nullptr ? file->sceneStatus : kContentSceneFailed;
}

bool ContentLoadFrontend::ContentSceneFile_IsHandleValid(ContentFileId id) const
{
    return FindSceneFile(id) != nullptr;
}

void ContentLoadFrontend::ContentSceneFile_IntegrateAtEndOfFrame(ContentFileId id, ScriptingExceptionPtr* exception)
{
    ContentLoadFile* file = FindSceneFile(id);
    if (file == nullptr)
    {
        SetException(exception, Scripting::CreateInvalidOperationException("Cannot integrate scene: the handle is invalid."));
        return;
    }
    auto waiting = m_ScenesWaitingToIntegrate.find(id);
    if (file->sceneStatus != kContentSceneWaitingToIntegrate || waiting == m_ScenesWaitingToIntegrate.end())
    {
        SetException(exception, Scripting::CreateInvalidOperationException(
                                    "Cannot integrate scene {%s} because it is not in the WaitingToIntegrate state. "
                                    "State: %s",
                                    file->path.c_str(), GetContentSceneStatusName(file->sceneStatus)));
        return;
    }
    file->sceneStatus = kContentSceneIntegrateNextFrame;
    m_EndOfFrameIntegrations.push_back(waiting->second);
    m_ScenesWaitingToIntegrate.erase(waiting);
}

bool ContentLoadFrontend::ContentSceneFile_UnloadAtEndOfFrame(ContentFileId id)
{
    ContentLoadFile* file = FindSceneFile(id);
    if (file == nullptr)
        return false;
    RuntimeSceneManager& scenes = GetSceneManager();
    if (file->sceneStatus == kContentSceneFailed)
    {
        // ContentSceneFile_ReleaseFailedScene: the scene never joined the loaded scenes.
        scenes.AbortSceneLoad(file->scene);
        ForgetSceneFile(file);
        return true;
    }
    if (!scenes.BeginUnloadingScene(file->scene))
        return false;
    m_PendingSceneUnloads.push_back(id);
    return true;
}

bool ContentLoadFrontend::WaitForLoadCompletion(ContentFileId id, int timeoutMs)
{
    return WaitForCompletion(CompletionWaitCondition{FindFile(id), JobFence()}, timeoutMs);
}

bool ContentLoadFrontend::ContentSceneFile_WaitForCompletion(ContentFileId id, int timeoutMs)
{
    return WaitForCompletion(CompletionWaitCondition{FindFile(id), JobFence()}, timeoutMs);
}

bool ContentLoadFrontend::WaitForJobCompletion(const JobFence& fence, int timeoutMs)
{
    return WaitForCompletion(CompletionWaitCondition{nullptr, fence}, timeoutMs);
}

dynamic_array<ContentFileId> ContentLoadFrontend::GetContentFiles(uint64_t namespaceId) const
{
    dynamic_array<ContentFileId> ids(kMemTempAlloc);
    for (const auto& entry : m_Files)
    {
        if (entry.second->namespaceId == namespaceId && !entry.second->isScene)
            ids.push_back(entry.first);
    }
    return ids;
}

dynamic_array<ContentFileId> ContentLoadFrontend::GetSceneFiles(uint64_t namespaceId) const
{
    dynamic_array<ContentFileId> ids(kMemTempAlloc);
    for (const auto& entry : m_Files)
    {
        if (entry.second->namespaceId == namespaceId && entry.second->isScene)
            ids.push_back(entry.first);
    }
    return ids;
}

void ContentLoadFrontend::SetLoadingPriority(ThreadPriority priority)
{
    m_Priority = priority;
    // The preload manager's table of budgets by priority.
    m_IntegrationBudgetMs = PreloadManager::GetIntegrationBudgetMs(priority);
}

void ContentLoadFrontend::NotifyFileLoadComplete()
{
    m_LoadCompleted.Signal();
}

ContentLoadFile* ContentLoadFrontend::FindFile(ContentFileId id) const
{
    auto found = m_Files.find(id);
    return found != m_Files.end() ? found->second : nullptr;
}

ContentLoadFile* ContentLoadFrontend::FindSceneFile(ContentFileId id) const
{
    ContentLoadFile* file = FindFile(id);
    return file != nullptr && file->isScene ? file : nullptr;
}

void ContentLoadFrontend::DestroyContext(ContentLoadFileContext* context)
{
    OXLEN_DELETE(context, kMemTempBackgroundJobAlloc);
}

void ContentLoadFrontend::ForgetSceneFile(ContentLoadFile* file)
{
    file->ReleaseDependencies();
    m_Files.erase(file->id);
    m_SceneFiles.erase(file->scene);
    FreeFile(file);
}

void ContentLoadFrontend::FreeFile(ContentLoadFile* file)
{
    if (file->scene != nullptr)
        file->scene->Release();
    const MemLabelId label = file->label;
    OXLEN_DELETE(file, label);
}

void ContentLoadFrontend::RegisterGCObjectsStatic(const void* self, dynamic_array<int32_t, 0>& ids)
{
    const ContentLoadFrontend& frontend = *static_cast<const ContentLoadFrontend*>(self);
    // A failed file keeps nothing alive: what it produced may be collected.
    for (const auto& entry : frontend.m_Files)
    {
        if (entry.second->loadingStatus != kContentLoadCompleted)
            continue;
        for (const ObjectMetadata& metadata : entry.second->result.objects)
            ids.push_back(metadata.instanceID);
    }
    for (const ContentLoadFile* file : frontend.m_PendingUnloads)
    {
        for (const ObjectMetadata& metadata : file->result.objects)
            ids.push_back(metadata.instanceID);
    }
}

bool ContentLoadFrontend::CanUnloadSceneCallbackStatic(OxlenScene* scene, core::string& message, void* self)
{
    const ContentLoadFrontend& frontend = *static_cast<const ContentLoadFrontend*>(self);
    if (scene == nullptr || frontend.m_SceneFiles.find(scene) == frontend.m_SceneFiles.end())
        return true;
    message = FormatString("Cannot unload scene '%s' through the SceneManager APIs because it was loaded through the "
                           "ContentLoadManager. This scene should be unloaded with "
                           "ContentSceneFile.UnloadAtEndOfFrame.",
                           scene->GetName().c_str());
    return false;
}

void ContentLoadFrontend::OnSceneUnloadedStatic(const void* self, int handle)
{
    ContentLoadFrontend& frontend = *const_cast<ContentLoadFrontend*>(static_cast<const ContentLoadFrontend*>(self));
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    OxlenScene* scene = scenes != nullptr ? scenes->GetScene(handle) : nullptr;
    auto found = frontend.m_SceneFiles.find(scene);
    if (scene == nullptr || found == frontend.m_SceneFiles.end())
        return;
    if (ContentLoadFile* file = frontend.FindFile(found->second))
        frontend.ForgetSceneFile(file);
}

void InitializeContentLoadSystemWithBackend(ContentLoadBackendFactory createBackend)
{
    if (s_Frontend == nullptr)
        s_Frontend = OXLEN_NEW_AUTOLABEL(ContentLoadFrontend, kMemDefault, "Managers", "ContentLoadSystem",
                                         createBackend);
}

void InitializeContentLoadSystem(void*)
{
    InitializeContentLoadSystemWithBackend(&CreateContentLoadSystemBackend);
}

void ShutdownContentLoadSystem(void*)
{
    OXLEN_DELETE(s_Frontend, kMemDefault);
}

ContentLoadFrontend* GetContentLoadFrontend()
{
    return s_Frontend;
}
