#include "Runtime/Export/Jobs/ManagedJobs.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/Jobs.bindings.h"
#include "Runtime/Export/Jobs/ManagedJobExecution.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/ujob.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/MultiDependencyJob.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Transform/TransformAccessArray.h"

namespace
{
// What one job's block holds besides its record and the job struct's copy.
struct JobBlockShape
{
    void* additionalPointer = nullptr;
    // Copied into the block; the additional pointer then names the copy.
    const void* extraData = nullptr;
    size_t extraSize = 0;
    // A work-stealing range over `length` indices when not negative.
    int length = -1;
    int batchCount = 0;
    // The read-write transform shape: one record and one range slot per job.
    uint32_t manualJobCount = 0;
    ManagedManualForEachJobData* manualRecords = nullptr;
    WorkStealingSlot* manualSlots = nullptr;
};

// Script code passes what the job system would otherwise read on a worker; null is refused here.
bool RefuseNull(const void* pointer, const char* name, ScriptingExceptionPtr* exception)
{
    if (pointer == nullptr && !exception->IsSet())
        *exception = Scripting::CreateArgumentNullException(name);
    return pointer == nullptr;
}

// The record laid out, its error raised, the job struct present; false when nothing may be
// scheduled.
bool PrepareJob(const JobScheduleParameters& parameters, ScriptingExceptionPtr* exception)
{
    if (!parameters.reflectionData->PrepareSchedule(exception))
        return false;
    return parameters.reflectionData->jobDataSize == 0 || !RefuseNull(parameters.jobData, "jobData", exception);
}

// An empty parallel job without containers to free needs no job at all.
bool NothingToRun(JobReflectionData& reflection, uint32_t length)
{
    reflection.FinalizeReflectionData(false);
    return length == 0 && reflection.lists[kJobListDeallocateBuffer].empty();
}

ManagedJobData* AllocateManagedJobData(const JobScheduleParameters& parameters, JobBlockShape& shape)
{
    const JobReflectionData& reflection = *parameters.reflectionData;
    BatchAllocator batch;
    ManagedJobData* data = nullptr;
    const int root = batch.Allocate(data, 1, 8);
    batch.AllocateNested<uint8_t>(root, offsetof(ManagedJobData, jobDataCopy), reflection.jobDataSize, 64);
    if (shape.extraSize != 0)
        batch.AllocateNested<uint8_t>(root, offsetof(ManagedJobData, additionalPointer), shape.extraSize, 16);
    WorkStealingAllocationData ranges{};
    if (shape.length >= 0)
        AllocateWorkStealingRange(batch, static_cast<uint32_t>(shape.length), static_cast<uint32_t>(shape.batchCount),
                                  ranges, -1);
    if (shape.manualJobCount != 0)
    {
        batch.Allocate(shape.manualRecords, shape.manualJobCount, 8);
        batch.PadToCacheLine();
        batch.Allocate(shape.manualSlots, shape.manualJobCount, alignof(WorkStealingSlot));
    }
    void* block = batch.Commit(kMemTempBackgroundJobAlloc, BatchAllocator::kCommitUninitialized);
    (void)block;
    data->reflectionData = parameters.reflectionData;
    if (shape.extraSize != 0)
        memcpy(data->additionalPointer, shape.extraData, shape.extraSize);
    else
        data->additionalPointer = shape.additionalPointer;
    data->rangeBuffer = nullptr;
    data->label = kMemTempBackgroundJobAlloc;
    memcpy(data->jobDataCopy, parameters.jobData, reflection.jobDataSize);
    data->ranges = WorkStealingRange{};
    if (shape.length >= 0)
        InitializeWorkStealingRange(ranges, data->ranges);
    return data;
}

// The compiled pre-execute function runs when the job is put into a lane.
JobsCallbackFunctions PreExecuteCallbacks()
{
    return JobsCallbackFunctions{nullptr, &ForwardJobForEachToManagedPreExecute, nullptr};
}

const JobsCallbackFunctions* PreExecuteCallbacksFor(const JobReflectionData& reflection,
                                                    const JobsCallbackFunctions& callbacks)
{
    return reflection.compiledFunctions[1].load() != nullptr ? &callbacks : nullptr;
}

void CompleteDependency(const JobScheduleParameters& parameters)
{
    JobFence dependency = parameters.dependency;
    if (dependency.handle != 0)
        CompleteFenceInternal(dependency, kWorkStealModeSteal);
}

// The plain parallel-for, also over the transforms of the read-only shape with its extra data.
JobFence ScheduleParallelFor(const JobScheduleParameters& parameters, int arrayLength, int innerLoopBatchCount,
                             const void* extraData, size_t extraSize, ScriptingExceptionPtr* exception)
{
    if (RefuseNull(parameters.reflectionData, "reflectionData", exception))
        return JobFence{};
    JobReflectionData& reflection = *parameters.reflectionData;
    if (NothingToRun(reflection, static_cast<uint32_t>(std::max(arrayLength, 0))))
        return parameters.dependency;
    if (!PrepareJob(parameters, exception))
        return JobFence{};
    JobBlockShape shape;
    shape.extraData = extraData;
    shape.extraSize = extraSize;
    shape.length = std::max(arrayLength, 0);
    shape.batchCount = innerLoopBatchCount;
    ManagedJobData* data = AllocateManagedJobData(parameters, shape);
    if (parameters.scheduleMode == 0)
    {
        CompleteDependency(parameters);
        ForwardJobForEachToManaged(data, 0);
        ForwardJobForEachCleanup(data);
        return JobFence{};
    }
    const JobsCallbackFunctions callbacks = PreExecuteCallbacks();
    JobFence fence;
    GetScriptingJobBatchScheduler()->ScheduleJobForEachInternal(
        fence, &ForwardJobForEachToManaged, data, data->ranges.participantCount, &ForwardJobForEachCleanup,
        PreExecuteCallbacksFor(reflection, callbacks), parameters.dependency, 1, &data->ranges);
    return fence;
}

// Job i of the read-write transform shape works on hierarchy block i only.
void InitializeTransformJobRanges(const TransformAccessArray& array, JobBlockShape& shape, WorkStealingRange& ranges)
{
    ranges.batchSize = kJobOwnRangeBatchSize;
    ranges.participantCount = shape.manualJobCount;
    ranges.count = GetTransformsLength(array);
    ranges.slots = shape.manualSlots;
    for (uint32_t i = 0; i < shape.manualJobCount; ++i)
    {
        const BlockRange& block = array.jobBlockRanges[i];
        const uint64_t first = block.startIndex;
        const uint64_t end = block.startIndex + block.rangeSize;
        ranges.slots[i].word.store((end << 32) | first, std::memory_order_relaxed);
    }
}

} // namespace

JobFence ScheduleManagedJob(const JobScheduleParameters& parameters, void* additionalPointer,
                            ScriptingExceptionPtr* exception)
{
    if (RefuseNull(parameters.reflectionData, "reflectionData", exception) || !PrepareJob(parameters, exception))
        return JobFence{};
    JobBlockShape shape;
    shape.additionalPointer = additionalPointer;
    ManagedJobData* data = AllocateManagedJobData(parameters, shape);
    if (parameters.scheduleMode == 0)
    {
        // Running now must not overtake what the job depends on.
        CompleteDependency(parameters);
        ForwardJobToManaged(data);
        return JobFence{};
    }
    JobFence fence;
    GetScriptingJobBatchScheduler()->ScheduleJobDependsInternal(fence, &ForwardJobToManaged, data,
                                                                parameters.dependency);
    return fence;
}

JobFence ScheduleManagedJobParallelFor(const JobScheduleParameters& parameters, int arrayLength,
                                       int innerLoopBatchCount, ScriptingExceptionPtr* exception)
{
    return ScheduleParallelFor(parameters, arrayLength, innerLoopBatchCount, nullptr, 0, exception);
}

JobFence ScheduleManagedJobParallelForDeferArraySize(const JobScheduleParameters& parameters, int innerLoopBatchCount,
                                                     const void* list, ScriptingExceptionPtr* exception)
{
    if (RefuseNull(parameters.reflectionData, "reflectionData", exception) || RefuseNull(list, "list", exception) ||
        !PrepareJob(parameters, exception))
        return JobFence{};
    JobBlockShape shape;
    shape.additionalPointer = const_cast<void*>(list);
    ManagedJobData* data = AllocateManagedJobData(parameters, shape);
    const unsigned participants = static_cast<unsigned>(JobSystem::GetJobQueueWorkerThreadCount()) + 1;
    data->ranges.batchSize = static_cast<uint32_t>(innerLoopBatchCount);
    data->ranges.participantCount = participants;

    JobBatchDispatcher& dispatcher = *GetScriptingJobBatchScheduler();
    JobFence prepared;
    dispatcher.ScheduleJobDependsInternal(prepared, &PrepareDeferWorkstealingRangeJob, data, parameters.dependency);
    const JobsCallbackFunctions callbacks = PreExecuteCallbacks();
    JobFence fence;
    dispatcher.ScheduleJobForEachInternal(fence, &ForwardJobForEachToManagedDefer, data, participants,
                                          &CleanupDeferWorkstealingRangeJob,
                                          PreExecuteCallbacksFor(*parameters.reflectionData, callbacks), prepared, 1,
                                          &data->ranges);
    return fence;
}

JobFence ScheduleManagedJobParallelForTransform(const JobScheduleParameters& parameters, TransformAccessArray* array,
                                                ScriptingExceptionPtr* exception)
{
    if (RefuseNull(parameters.reflectionData, "reflectionData", exception) ||
        RefuseNull(array, "transforms", exception))
        return JobFence{};
    if (NothingToRun(*parameters.reflectionData, GetTransformsLength(*array)))
        return parameters.dependency;
    if (!PrepareJob(parameters, exception))
        return JobFence{};
    PrepareTransformAccessArray(*array);
    const TransformJobData transforms{array, 0};
    JobBlockShape shape;
    shape.extraData = &transforms;
    shape.extraSize = sizeof(transforms);
    shape.manualJobCount = static_cast<uint32_t>(array->jobBlockCount);
    ManagedJobData* data = AllocateManagedJobData(parameters, shape);
    InitializeTransformJobRanges(*array, shape, data->ranges);

    JobBatchDispatcher& dispatcher = *GetScriptingJobBatchScheduler();
    JobFence cleanup;
    const uint32_t jobCount = shape.manualJobCount;
    if (jobCount == 0)
        dispatcher.ScheduleJobDependsInternal(cleanup, &ForwardJobForEachCleanup, data, parameters.dependency);
    else
    {
        dynamic_array<JobFence> fences(jobCount, kMemTempAlloc);
        dynamic_array<JobFence> dependencies(kMemTempAlloc);
        dependencies.reserve(GetDependencyReserveCount(*array) + 1);
        for (uint32_t i = 0; i < jobCount; ++i)
        {
            dependencies.resize_uninitialized(1);
            dependencies[0] = parameters.dependency;
            AddTransformJobDependencies(*array, i, dependencies);
            shape.manualRecords[i] = ManagedManualForEachJobData{data, static_cast<int32_t>(i)};
            ScheduleMultiDependencyJobInternal(fences[i], dispatcher, &ForwardJobManualForEachToManaged,
                                               &shape.manualRecords[i], dependencies.data(),
                                               static_cast<int>(dependencies.size()), kMemTempJobAlloc);
        }
        ScheduleMultiDependencyJobInternal(cleanup, dispatcher, &ForwardJobForEachCleanup, data, fences.data(),
                                           static_cast<int>(jobCount), kMemTempJobAlloc);
        DidScheduleTransformJob(*array, cleanup, fences.data());
    }
    dispatcher.KickJobs();
    return cleanup;
}

JobFence ScheduleManagedJobParallelForTransformReadOnly(const JobScheduleParameters& parameters,
                                                        TransformAccessArray* array, int batchCount,
                                                        ScriptingExceptionPtr* exception)
{
    if (RefuseNull(parameters.reflectionData, "reflectionData", exception) ||
        RefuseNull(array, "transforms", exception))
        return JobFence{};
    const uint32_t length = GetTransformsLength(*array);
    if (NothingToRun(*parameters.reflectionData, length))
        return parameters.dependency;
    PrepareTransformAccessArray(*array);
    dynamic_array<JobFence> dependencies(kMemTempAlloc);
    dependencies.reserve(GetDependencyReserveCount(*array) + 1);
    dependencies.push_back(parameters.dependency);
    AddTransformJobDependencies(*array, dependencies);
    JobScheduleParameters afterWriters = parameters;
    afterWriters.dependency =
        ScriptingJobs::CombineDependenciesInternalPtr(dependencies.data(), static_cast<int>(dependencies.size()));
    if (exception->IsSet())
        return JobFence{};
    const TransformJobData transforms{array, 1};
    const JobFence fence = ScheduleParallelFor(afterWriters, static_cast<int>(length), batchCount, &transforms,
                                               sizeof(transforms), exception);
    if (!exception->IsSet())
        DidScheduleTransformJob(*array, fence);
    return fence;
}

void PatchBufferMinMaxRanges(ManagedJobData* data, void* jobData, int start, int count)
{
    uint8_t* bytes = static_cast<uint8_t*>(jobData);
    for (uint32_t offset : data->reflectionData->lists[kJobListMinMaxRanges])
    {
        int32_t length = 0;
        memcpy(&length, bytes + offset, sizeof(length));
        const int32_t last = std::min(length, start + count) - 1;
        memcpy(bytes + offset + 4, &start, sizeof(start));
        memcpy(bytes + offset + 8, &last, sizeof(last));
    }
}
