#include "Runtime/Export/Jobs/Jobs.bindings.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/ManagedJobs.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/MultiDependencyJob.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
std::atomic<bool> gJobCompilerEnabled{true};

profiling::Marker s_CompleteMarker(profiling::kProfilerCategoryScripts, "JobHandle.Complete", 0);
profiling::Marker s_CompleteAllMarker(profiling::kProfilerCategoryScripts, "JobHandle.CompleteAll", 0);

JobFence CombineWithEmptyJob(const JobFence* fences, int count)
{
    JobFence combined;
    ScheduleMultiDependencyJobInternal(combined, *GetScriptingJobBatchScheduler(), nullptr, nullptr, fences, count,
                                       kMemTempBackgroundJobAlloc);
    return combined;
}
} // namespace

namespace ScriptingJobs
{
bool GetJobCompilerEnabled()
{
    return gJobCompilerEnabled.load(std::memory_order_relaxed);
}

void SetJobCompilerEnabled(bool enabled)
{
    gJobCompilerEnabled.store(enabled, std::memory_order_relaxed);
}

JobFence CombineDependenciesInternal2(const JobFence& a, const JobFence& b)
{
    if (a.handle == 0)
        return b;
    if (b.handle == 0)
        return a;
    const JobFence fences[] = {a, b};
    return CombineWithEmptyJob(fences, 2);
}

JobFence CombineDependenciesInternal3(const JobFence& a, const JobFence& b, const JobFence& c)
{
    const JobFence fences[] = {a, b, c};
    return CombineWithEmptyJob(fences, 3);
}

JobFence CombineDependenciesInternalPtr(const JobFence* fences, int count)
{
    return CombineWithEmptyJob(fences, count);
}

void ScheduleBatchedScriptingJobsAndComplete(JobFence& fence)
{
    ProfilerMarkerScope sample(s_CompleteMarker);
    GetScriptingJobBatchScheduler()->KickJobs();
    if (fence.handle != 0)
    {
        CompleteFenceInternal(fence, kWorkStealModeSteal);
        ClearFenceWithoutSync(fence);
    }
}

void ScheduleBatchedScriptingJobsAndCompleteAll(JobFence* fences, int count)
{
    ProfilerMarkerScope sample(s_CompleteAllMarker);
    GetScriptingJobBatchScheduler()->KickJobs();
    SyncFences(fences, count);
}
} // namespace ScriptingJobs

namespace
{
using namespace ScriptingJobs;
using ObjectArg = ScriptingBackendNativeObjectPtrOpaque*;

// static void JobHandle.ScheduleBatchedJobs()
void JobHandle_CUSTOM_ScheduleBatchedJobs()
{
    GetScriptingJobBatchScheduler()->KickJobs();
}

// static void JobHandle.ScheduleBatchedJobsAndComplete(ref JobHandle job)
void JobHandle_CUSTOM_ScheduleBatchedJobsAndComplete(JobFence* fence)
{
    ScheduleBatchedScriptingJobsAndComplete(*fence);
}

// static bool JobHandle.ScheduleBatchedJobsAndIsCompleted(ref JobHandle job)
unsigned char JobHandle_CUSTOM_ScheduleBatchedJobsAndIsCompleted(JobFence* fence)
{
    GetScriptingJobBatchScheduler()->KickJobs();
    return IsFenceDone(*fence) ? 1 : 0;
}

// static void JobHandle.ScheduleBatchedJobsAndCompleteAll(void* jobs, int count)
void JobHandle_CUSTOM_ScheduleBatchedJobsAndCompleteAll(JobFence* fences, int32_t count)
{
    ScheduleBatchedScriptingJobsAndCompleteAll(fences, count);
}

// static JobHandle JobHandle.CombineDependenciesInternal2(ref JobHandle job0, ref JobHandle job1)
void JobHandle_CUSTOM_CombineDependenciesInternal2_Injected(const JobFence* a, const JobFence* b, JobFence* result)
{
    *result = CombineDependenciesInternal2(*a, *b);
}

// static JobHandle JobHandle.CombineDependenciesInternal3(ref JobHandle job0, ref JobHandle job1, ref JobHandle job2)
void JobHandle_CUSTOM_CombineDependenciesInternal3_Injected(const JobFence* a, const JobFence* b, const JobFence* c,
                                                            JobFence* result)
{
    *result = CombineDependenciesInternal3(*a, *b, *c);
}

// static JobHandle JobHandle.CombineDependenciesInternalPtr(void* jobs, int count)
void JobHandle_CUSTOM_CombineDependenciesInternalPtr_Injected(const JobFence* fences, int32_t count, JobFence* result)
{
    *result = CombineDependenciesInternalPtr(fences, count);
}

// static bool JobHandle.CheckFenceIsDependencyOrDidSyncFence(ref JobHandle job, ref JobHandle dependsOn)
unsigned char JobHandle_CUSTOM_CheckFenceIsDependencyOrDidSyncFence_Injected(const JobFence*, const JobFence*)
{
    return 1;
}

// The ranges of a job per transform hierarchy give each job its own [first, end) and nothing to
// steal: claimed once, so that a job never reaches another job's hierarchies.
bool ClaimOwnRange(WorkStealingRange& ranges, uint32_t jobIndex, uint32_t& begin, uint32_t& end)
{
    begin = end = 0;
    if (jobIndex >= ranges.participantCount)
        return false;
    const uint64_t slot = ranges.slots[jobIndex].word.load(std::memory_order_acquire);
    const uint64_t claimed = (slot & ~uint64_t(0xffffffffu)) | (slot >> 32);
    uint64_t expected = slot;
    if (uint32_t(slot) >= uint32_t(slot >> 32) ||
        !ranges.slots[jobIndex].word.compare_exchange_strong(expected, claimed, std::memory_order_acq_rel))
        return false;
    begin = uint32_t(slot);
    end = uint32_t(slot >> 32);
    return true;
}

// static bool JobsUtility.GetWorkStealingRange(ref JobRanges ranges, int jobIndex, out int begin, out int end)
unsigned char JobsUtility_CUSTOM_GetWorkStealingRange(WorkStealingRange* ranges, int32_t jobIndex, int32_t* begin,
                                                      int32_t* end)
{
    uint32_t first = 0;
    uint32_t last = 0;
    const bool found = ranges->batchSize == kJobOwnRangeBatchSize
                           ? ClaimOwnRange(*ranges, static_cast<uint32_t>(jobIndex), first, last)
                           : GetWorkStealingRange(*ranges, static_cast<uint32_t>(jobIndex), first, last);
    *begin = static_cast<int32_t>(first);
    *end = static_cast<int32_t>(last);
    return found ? 1 : 0;
}

// static JobHandle JobsUtility.Schedule(ref JobScheduleParameters parameters)
void JobsUtility_CUSTOM_Schedule_Injected(const JobScheduleParameters* parameters, JobFence* result)
{
    ScriptingExceptionPtr exception;
    *result = ScheduleManagedJob(*parameters, nullptr, &exception);
    RaiseIfSet(exception);
}

// static JobHandle JobsUtility.ScheduleParallelFor(ref JobScheduleParameters parameters, int arrayLength,
//                                                  int innerloopBatchCount)
void JobsUtility_CUSTOM_ScheduleParallelFor_Injected(const JobScheduleParameters* parameters, int32_t arrayLength,
                                                     int32_t innerLoopBatchCount, JobFence* result)
{
    ScriptingExceptionPtr exception;
    *result = ScheduleManagedJobParallelFor(*parameters, arrayLength, innerLoopBatchCount, &exception);
    RaiseIfSet(exception);
}

// static JobHandle JobsUtility.ScheduleParallelForDeferArraySize(ref JobScheduleParameters parameters,
//     int innerloopBatchCount, void* listData, void* listDataAtomicSafetyHandle)
void JobsUtility_CUSTOM_ScheduleParallelForDeferArraySize_Injected(const JobScheduleParameters* parameters,
                                                                   int32_t innerLoopBatchCount, void* list, void*,
                                                                   JobFence* result)
{
    ScriptingExceptionPtr exception;
    *result = ScheduleManagedJobParallelForDeferArraySize(*parameters, innerLoopBatchCount, list, &exception);
    RaiseIfSet(exception);
}

// static JobHandle JobsUtility.ScheduleParallelForTransform(ref JobScheduleParameters parameters, IntPtr transfromAccesssArray)
void JobsUtility_CUSTOM_ScheduleParallelForTransform_Injected(const JobScheduleParameters* parameters,
                                                              TransformAccessArray* array, JobFence* result)
{
    OXLEN_SCRIPTING_GUARD("ScheduleParallelForTransform");
    ScriptingExceptionPtr exception;
    *result = ScheduleManagedJobParallelForTransform(*parameters, array, &exception);
    RaiseIfSet(exception);
}

// static JobHandle JobsUtility.ScheduleParallelForTransformReadOnly(ref JobScheduleParameters parameters,
//     IntPtr transfromAccesssArray, int innerloopBatchCount)
void JobsUtility_CUSTOM_ScheduleParallelForTransformReadOnly_Injected(const JobScheduleParameters* parameters,
                                                                      TransformAccessArray* array, int32_t batchCount,
                                                                      JobFence* result)
{
    OXLEN_SCRIPTING_GUARD("ScheduleParallelForTransformReadOnly");
    ScriptingExceptionPtr exception;
    *result = ScheduleManagedJobParallelForTransformReadOnly(*parameters, array, batchCount, &exception);
    RaiseIfSet(exception);
}

// static void JobsUtility.PatchBufferMinMaxRanges(IntPtr bufferRangePatchData, void* jobdata, int startIndex,
//                                                 int rangeSize)
void JobsUtility_CUSTOM_PatchBufferMinMaxRanges(ManagedJobData* data, void* jobData, int32_t start, int32_t count)
{
    PatchBufferMinMaxRanges(data, jobData, start, count);
}

// static IntPtr JobsUtility.CreateJobReflectionData(Type wrapperJobType, Type userJobType, object managedJobFunction0,
//                                                  object managedJobFunction1, object managedJobFunction2)
void* JobsUtility_CUSTOM_CreateJobReflectionData(ObjectArg layoutType, ObjectArg namingType, ObjectArg delegate0,
                                                 ObjectArg delegate1, ObjectArg delegate2)
{
    ScriptingExceptionPtr exception;
    void* data = CreateJobReflectionData(ScriptingObjectPtr(layoutType), ScriptingObjectPtr(namingType),
                                         ScriptingObjectPtr(delegate0), ScriptingObjectPtr(delegate1),
                                         ScriptingObjectPtr(delegate2), &exception);
    RaiseIfSet(exception);
    return data;
}

// static bool JobsUtility.IsExecutingJob { get; }
unsigned char JobsUtility_Get_Custom_PropIsExecutingJob()
{
    return (ThreadJobIndex::GetActiveJobIndex() & (ThreadJobIndex::kManagedJobBit | ThreadJobIndex::kCompiledJobBit)) !=
                   0
               ? 1
               : 0;
}

// static bool JobsUtility.JobDebuggerEnabled { get; set; }: there is no job debugger in the player.
unsigned char JobsUtility_Get_Custom_PropJobDebuggerEnabled()
{
    OXLEN_SCRIPTING_GUARD("get_JobDebuggerEnabled");
    return 0;
}

void JobsUtility_Set_Custom_PropJobDebuggerEnabled(unsigned char)
{
    OXLEN_SCRIPTING_GUARD("set_JobDebuggerEnabled");
}

// static bool JobsUtility.JobCompilerEnabled { get; set; }
unsigned char JobsUtility_Get_Custom_PropJobCompilerEnabled()
{
    OXLEN_SCRIPTING_GUARD("get_JobCompilerEnabled");
    return GetJobCompilerEnabled() ? 1 : 0;
}

void JobsUtility_Set_Custom_PropJobCompilerEnabled(unsigned char value)
{
    OXLEN_SCRIPTING_GUARD("set_JobCompilerEnabled");
    SetJobCompilerEnabled(value != 0);
}

// static int JobsUtility.GetJobQueueWorkerThreadCount()
int32_t JobsUtility_CUSTOM_GetJobQueueWorkerThreadCount()
{
    OXLEN_SCRIPTING_GUARD("GetJobQueueWorkerThreadCount");
    return JobSystem::GetJobQueueWorkerThreadCount();
}

// static void JobsUtility.SetJobQueueMaximumActiveThreadCount(int count)
void JobsUtility_CUSTOM_SetJobQueueMaximumActiveThreadCount(int32_t count)
{
    OXLEN_SCRIPTING_GUARD("SetJobQueueMaximumActiveThreadCount");
    JobSystem::ForceSetJobQueueWorkerThreadCount(count);
}

// static int JobsUtility.JobWorkerMaximumCount { get; }
int32_t JobsUtility_Get_Custom_PropJobWorkerMaximumCount()
{
    OXLEN_SCRIPTING_GUARD("get_JobWorkerMaximumCount");
    return JobSystem::GetJobQueueMaximumThreadCount();
}

// static void JobsUtility.ResetJobWorkerCount()
void JobsUtility_CUSTOM_ResetJobWorkerCount()
{
    OXLEN_SCRIPTING_GUARD("ResetJobWorkerCount");
    JobSystem::ResetJobQueueWorkerThreadCount();
}

// static bool JobsUtility.GetJobBatchingEnabled()
unsigned char JobsUtility_CUSTOM_GetJobBatchingEnabled()
{
    OXLEN_SCRIPTING_GUARD("GetJobBatchingEnabled");
    return IsJobQueueBatchingEnabled() ? 1 : 0;
}

// The system-id table of the entity framework does not exist in the player.
void* JobsUtility_CUSTOM_GetSystemIdCellPtr()
{
    OXLEN_SCRIPTING_GUARD("GetSystemIdCellPtr");
    return nullptr;
}

void JobsUtility_CUSTOM_ClearSystemIds()
{
    OXLEN_SCRIPTING_GUARD("ClearSystemIds");
}

int32_t JobsUtility_CUSTOM_GetSystemIdMappings(void*, void*, int32_t)
{
    OXLEN_SCRIPTING_GUARD("GetSystemIdMappings");
    return 0;
}

#define OXLEN_JOB_HANDLE_CALL(member) OXLEN_INTERNAL_CALL("Oxlen.Jobs.JobHandle::" #member, JobHandle_CUSTOM_##member)
#define OXLEN_JOBS_UTILITY_CALL(name, wrapper)                                                                         \
    OXLEN_INTERNAL_CALL("Oxlen.Jobs.LowLevel.Unsafe.JobsUtility::" name, wrapper)

const InternalCallEntry kJobsBindings[] = {
    OXLEN_JOB_HANDLE_CALL(ScheduleBatchedJobs),
    OXLEN_JOB_HANDLE_CALL(ScheduleBatchedJobsAndComplete),
    OXLEN_JOB_HANDLE_CALL(ScheduleBatchedJobsAndIsCompleted),
    OXLEN_JOB_HANDLE_CALL(ScheduleBatchedJobsAndCompleteAll),
    OXLEN_JOB_HANDLE_CALL(CombineDependenciesInternal2_Injected),
    OXLEN_JOB_HANDLE_CALL(CombineDependenciesInternal3_Injected),
    OXLEN_JOB_HANDLE_CALL(CombineDependenciesInternalPtr_Injected),
    OXLEN_JOB_HANDLE_CALL(CheckFenceIsDependencyOrDidSyncFence_Injected),
    OXLEN_JOBS_UTILITY_CALL("GetWorkStealingRange", JobsUtility_CUSTOM_GetWorkStealingRange),
    OXLEN_JOBS_UTILITY_CALL("Schedule_Injected", JobsUtility_CUSTOM_Schedule_Injected),
    OXLEN_JOBS_UTILITY_CALL("ScheduleParallelFor_Injected", JobsUtility_CUSTOM_ScheduleParallelFor_Injected),
    OXLEN_JOBS_UTILITY_CALL("ScheduleParallelForDeferArraySize_Injected",
                            JobsUtility_CUSTOM_ScheduleParallelForDeferArraySize_Injected),
    OXLEN_JOBS_UTILITY_CALL("ScheduleParallelForTransform_Injected",
                            JobsUtility_CUSTOM_ScheduleParallelForTransform_Injected),
    OXLEN_JOBS_UTILITY_CALL("ScheduleParallelForTransformReadOnly_Injected",
                            JobsUtility_CUSTOM_ScheduleParallelForTransformReadOnly_Injected),
    OXLEN_JOBS_UTILITY_CALL("PatchBufferMinMaxRanges", JobsUtility_CUSTOM_PatchBufferMinMaxRanges),
    OXLEN_JOBS_UTILITY_CALL("CreateJobReflectionData", JobsUtility_CUSTOM_CreateJobReflectionData),
    OXLEN_JOBS_UTILITY_CALL("get_IsExecutingJob", JobsUtility_Get_Custom_PropIsExecutingJob),
    OXLEN_JOBS_UTILITY_CALL("get_JobDebuggerEnabled", JobsUtility_Get_Custom_PropJobDebuggerEnabled),
    OXLEN_JOBS_UTILITY_CALL("set_JobDebuggerEnabled", JobsUtility_Set_Custom_PropJobDebuggerEnabled),
    OXLEN_JOBS_UTILITY_CALL("get_JobCompilerEnabled", JobsUtility_Get_Custom_PropJobCompilerEnabled),
    OXLEN_JOBS_UTILITY_CALL("set_JobCompilerEnabled", JobsUtility_Set_Custom_PropJobCompilerEnabled),
    OXLEN_JOBS_UTILITY_CALL("GetJobQueueWorkerThreadCount", JobsUtility_CUSTOM_GetJobQueueWorkerThreadCount),
    OXLEN_JOBS_UTILITY_CALL("SetJobQueueMaximumActiveThreadCount",
                            JobsUtility_CUSTOM_SetJobQueueMaximumActiveThreadCount),
    OXLEN_JOBS_UTILITY_CALL("get_JobWorkerMaximumCount", JobsUtility_Get_Custom_PropJobWorkerMaximumCount),
    OXLEN_JOBS_UTILITY_CALL("ResetJobWorkerCount", JobsUtility_CUSTOM_ResetJobWorkerCount),
    OXLEN_JOBS_UTILITY_CALL("GetJobBatchingEnabled", JobsUtility_CUSTOM_GetJobBatchingEnabled),
    OXLEN_JOBS_UTILITY_CALL("GetSystemIdCellPtr", JobsUtility_CUSTOM_GetSystemIdCellPtr),
    OXLEN_JOBS_UTILITY_CALL("ClearSystemIds", JobsUtility_CUSTOM_ClearSystemIds),
    OXLEN_JOBS_UTILITY_CALL("GetSystemIdMappings", JobsUtility_CUSTOM_GetSystemIdMappings),
};
#undef OXLEN_JOB_HANDLE_CALL
#undef OXLEN_JOBS_UTILITY_CALL
} // namespace

InternalCallTable GetJobsBindings()
{
    return MakeInternalCallTable(kJobsBindings);
}
