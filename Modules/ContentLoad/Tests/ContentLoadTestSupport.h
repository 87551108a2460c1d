#pragma once
// Shared by the content loader's front-end tests: a back end that only keeps the loads it is handed,
// so that a test plays the back end's part (producing objects, publishing them, ending the load),
// and a loading clock that moves only when a test or an object's awake moves it.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Modules/ContentLoad/ContentLoadFrontend.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/PreloadManager/LoadingClock.h"

class RecordingContentLoadBackend final : public IContentLoadBackendInterface
{
public:
    void LoadContentFile(ContentLoadFileContext* context) override { loads.push_back(context); }
    void RequestLoadCancellation(ContentLoadFileContext*) override {}
    void SetFrontendMessageInterface(IContentLoadFrontendBEInterface* frontend_) override { frontend = frontend_; }

    static IContentLoadBackendInterface* Create(MemLabelId label, MemLabelId, IContentLoadFrontendBEInterface* frontend)
    {
        s_Last = OXLEN_NEW(RecordingContentLoadBackend, label)();
        s_Last->frontend = frontend;
        return s_Last;
    }

    // Every load handed over, in order.
    std::vector<ContentLoadFileContext*> loads;
    IContentLoadFrontendBEInterface* frontend = nullptr;
    static inline RecordingContentLoadBackend* s_Last = nullptr;
};

// The engine's front end over a recording back end, with the job system that unloads run on. Start
// after the start-up records ran (they made the engine's own front end); stop before they clean up.
inline void StartRecordingContentLoadSystem()
{
    BootConfig::GetGlobalConfig().Set("job-worker-count", "1");
    JobSystem::CreateJobSystem();
    RecordingContentLoadBackend::s_Last = nullptr;
    ShutdownContentLoadSystem();
    InitializeContentLoadSystemWithBackend(&RecordingContentLoadBackend::Create);
}
inline void StopRecordingContentLoadSystem()
{
    ShutdownContentLoadSystem();
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    BootConfig::GetGlobalConfig().RemoveAll();
}

// Installed for the life of the object; time starts at one second.
class ManualLoadingClock
{
public:
    ManualLoadingClock()
    {
        s_Now = 1000000000u;
        LoadingClock::SetNowFunction(&Now);
    }
    ~ManualLoadingClock() { LoadingClock::SetNowFunction(nullptr); }
    ManualLoadingClock(const ManualLoadingClock&) = delete;
    ManualLoadingClock& operator=(const ManualLoadingClock&) = delete;

    static void AdvanceMilliseconds(uint64_t milliseconds) { s_Now += milliseconds * 1000000u; }

private:
    static uint64_t Now() { return s_Now.load(); }
    static inline std::atomic<uint64_t> s_Now{0};
};

// The back end's part for one load: objects of the type with local file ids 1, 2, ... produced as
// the metadata job does (unregistered, awaiting their time-sliced awake, as a scene's assets do).
inline void ProduceContentObjects(ContentLoadFileContext& context, const Oxlen::Type* type, size_t count)
{
    ContentLoadResult& result = context.file->result;
    result.objects.resize_initialized(count, ObjectMetadata{0, nullptr});
    for (size_t i = 0; i < count; ++i)
    {
        ObjectMetadata& metadata = result.objects[i];
        metadata.instanceID = AllocateNextLowestInstanceID();
        metadata.object =
            Object::Produce(TypeOf<Object>(), type, metadata.instanceID, kMemBaseObject, kCreateOffMainThread);
        result.objectMap.insert(int64_t(i + 1), &metadata);
        context.instanceIDToObject.insert(metadata.instanceID, metadata.object);
        context.pendingAwake.insert(metadata.instanceID);
    }
}

// A scene object of the load that awakes with the scene instead: out of the time-sliced awake.
inline void MoveToSceneAwakeQueue(ContentLoadFileContext& context, size_t index)
{
    Object& object = *context.file->result.objects[index].object;
    context.pendingAwake.erase(object.GetInstanceID());
    context.sceneAwakeQueue.Add(object, nullptr, false, kDidLoadFromDisk);
}

// Publishes objects [first, first + count) for integration.
inline void PublishContentObjects(ContentLoadFileContext& context, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        (void)context.integrateQueue.push_back(context.file->result.objects[i].object);
}

// The back end's last word on the load.
inline void EndContentLoad(ContentLoadFileContext& context, bool success)
{
    context.success.store(success, std::memory_order_relaxed);
    context.backendDone.store(true, std::memory_order_release);
    RecordingContentLoadBackend::s_Last->frontend->NotifyFileLoadComplete();
}
