#include "Runtime/Profiler/ProfilerRecorderProxy.h"

#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerRecorder.h"

namespace profiling
{
const char* const kRecorderNeedsFilterOrSumMessage =
    "ProfilerRecorder can collect samples from ProfilerMarkers only with SumAllSamplesInFrame or "
    "CollectOnlyOnCurrentThread flags";

uint32_t ProfilerRecorderProxy::ModeFromOptions(uint32_t options)
{
    const uint32_t mode = options & (kWrapAround | kSumAllSamplesInFrame | kRecordTimestamps | kGpuRecorder);
    return mode | ((options & kKeepAliveDuringDomainUnload) ? (kKeepAliveDuringDomainUnload | kShareable)
                                                            : (options & kShareable));
}

ProfilerRecorder* ProfilerRecorderProxy::Create(uint64_t handle, uint32_t capacity, uint32_t options,
                                                const char** exceptionMessage)
{
    if (handle == kInvalidHandle)
        return nullptr;
    Marker* marker = reinterpret_cast<Marker*>(uintptr_t(handle));
    if (marker != nullptr && (options & (kCollectOnlyOnCurrentThread | kSumAllSamplesInFrame)) == 0 &&
        !marker->HasAnyFlag(Marker::kCounter | Marker::kPrecreated))
    {
        if (exceptionMessage != nullptr)
            *exceptionMessage = kRecorderNeedsFilterOrSumMessage;
        return nullptr;
    }
    ProfilerManager* manager = GetProfilerManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ProfilerRecorder* recorder = manager->GetOrCreateProfilerRecorder(marker, capacity, ModeFromOptions(options));
    if (options & kCollectOnlyOnCurrentThread)
        recorder->FilterToCurrentThread();
    if ((options & kStartImmediately) && recorder->GetRefCount() == 1)
        recorder->Start();
    return recorder;
}
} // namespace profiling
