// The profiler runtime's half of the sampling interface: the records the inline sampling
// functions append while the profiler records, and the frame, thread and control functions.
#include <cstring>

#include "External/platkit/Platkit_Timer.h"
#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace profiling
{
namespace
{
constexpr size_t kSampleCallstackFrames = 32;

// The calling thread's per-thread profiler when it records into it now, else null.
PerThreadProfiler* RecordingThread()
{
    PerThreadProfiler* profiler = ProfilerRecordingInterface::s_PerThreadProfiler;
    if (profiler == nullptr || profiler->IsDisabled() || profiler->IsSwitchingBuffer())
        return nullptr;
    return profiler;
}

uint64_t Now()
{
    return OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
}

Profiler* Instance()
{
    return ProfilerRecordingInterface::s_ProfilerInstance.load(std::memory_order_acquire);
}
} // namespace

namespace detail
{
void RecordSample(uint16_t messageType, uint32_t markerId)
{
    if (PerThreadProfiler* profiler = RecordingThread())
        profiler->EmitSample(messageType, markerId, Now());
}

void RecordSampleWithInstanceId(uint32_t markerId, int32_t instanceId)
{
    if (PerThreadProfiler* profiler = RecordingThread())
        profiler->EmitSampleWithInstanceId(markerId, Now(), instanceId);
}

void RecordFlowEvent(uint32_t flowId, uint8_t flowEventType)
{
    if (PerThreadProfiler* profiler = RecordingThread())
        profiler->EmitFlowEvent(flowId, flowEventType);
}

void RecordSampleWithMetadata(uint32_t markerId, uint16_t eventType, uint16_t count, const ProfilerMarkerData* values)
{
    PerThreadProfiler* profiler = RecordingThread();
    if (profiler == nullptr ||
        !profiler->EmitSampleWithMetadata(uint16_t(proto::kMessageBeginSampleWithMetadata + eventType), markerId, Now(),
                                          uint8_t(count)))
        return;
    for (uint16_t i = 0; i < count; ++i)
    {
        size_t size = values[i].size;
        if (values[i].type == kOxlenProfilerMarkerDataTypeString && size == 0 && values[i].ptr != nullptr)
            size = strlen(static_cast<const char*>(values[i].ptr)) + 1;
        profiler->EmitMetaData(values[i].type, values[i].ptr, size);
    }
}

void RecordCallstack()
{
    if (RecordingThread() != nullptr)
        Profiler::EmitCallstack(kSampleCallstackFrames);
}
} // namespace detail
} // namespace profiling

void profiler_start_new_frame()
{
    if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        manager->StartNewFrame();
    profiling::Profiler* profiler = profiling::Instance();
    if (profiler != nullptr)
        profiler->StartNewFrame();
    if (profiler == nullptr || !profiler->IsEnabled())
    {
        profiler_end(&profiling::g_MainThreadMarker);
        profiler_begin(&profiling::g_MainThreadMarker);
    }
}

void profiler_flush_counters()
{
    ProfilerMarkerScope sample(profiling::g_FlushCountersMarker);
    if (profiling::Profiler* profiler = profiling::Instance())
        profiler->EmitGlobalStats();
    if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        manager->FlushCounters();
}

void profiler_start_new_render_frame()
{
    if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        manager->StartNewRenderFrame();
}

void profiler_gpu_start_new_frame(uint64_t gpuTimestamp)
{
    if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        manager->StartNewGPUFrame(gpuTimestamp);
}

void profiler_start_new_frame_separate_thread(uint32_t frameIndex)
{
    if (profiling::Instance() != nullptr)
        profiling::Profiler::StartNewFrameSeparateThread(profiling::Now(), frameIndex);
}

uint64_t profiler_initialize_thread(const char* group, const char* name, ProfilerThreadFrameCallback callback,
                                    void* userData)
{
    profiling::Profiler* profiler = profiling::Instance();
    return profiler != nullptr ? profiler->InitializeInternalThread(group, name, callback, userData) : 0;
}

void profiler_cleanup_thread()
{
    if (profiling::Profiler* profiler = profiling::Instance())
        profiler->CleanupInternalThread();
}

void profiler_cleanup_thread_by_id(uint64_t threadId)
{
    if (profiling::Profiler* profiler = profiling::Instance())
        profiler->CleanupThreadByID(threadId);
}

uint64_t profiler_get_thread_id()
{
    profiling::Profiler* profiler = profiling::Instance();
    return profiler != nullptr ? profiler->GetProfilerThreadID() : 0;
}

void profiler_set_active_separate_thread(bool enabled)
{
    if (profiling::Instance() != nullptr)
        profiling::Profiler::SetCurrentThreadEnabled(enabled);
}

bool profiler_is_separate_thread_active()
{
    const profiling::PerThreadProfiler* profiler = profiling::ProfilerRecordingInterface::s_PerThreadProfiler;
    return profiler != nullptr && !profiler->IsDisabled();
}

void profiler_flush_separate_thread()
{
    if (profiling::Instance() != nullptr)
        profiling::Profiler::FlushCurrentThread();
}

void profiler_set_marker_filtering(const char* filter)
{
    if (profiling::Profiler* profiler = profiling::Instance())
        profiler->SetMarkerFiltering(filter);
}

void profiler_set_enabled(bool enabled)
{
    if (profiling::Profiler* profiler = profiling::Instance())
        profiler->SetEnabled(enabled, false);
}

void profiler_set_enabled_fast(bool enabled)
{
    if (profiling::Profiler* profiler = profiling::Instance())
        profiler->SetEnabled(enabled, true);
}

void profiler_set_category_enable(uint16_t categoryId, bool enabled)
{
    if (profiling::Profiler* profiler = profiling::Instance())
        profiler->SetCategoryEnabled(categoryId, enabled);
}
