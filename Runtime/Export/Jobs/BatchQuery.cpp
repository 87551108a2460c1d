#include "Runtime/Export/Jobs/BatchQuery.h"

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/ManagedJobs.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/ujob.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
profiling::Marker s_ResultsJobMarker(profiling::kProfilerCategoryPhysics, "BatchQuery.ResultsJob", 0);
} // namespace

JobFence BatchQuery::ScheduleBatch(const JobScheduleParameters& parameters, void* commands, int commandCount,
                                   void* results, int, int minimumCommandsPerJob, int perCommandValue,
                                   void (*execute)(void* batch, unsigned jobIndex), ScriptingExceptionPtr* exception)
{
    if (commandCount <= 0)
        return parameters.dependency;
    if (minimumCommandsPerJob <= 0)
        minimumCommandsPerJob = 1;
    if (parameters.reflectionData == nullptr)
        *exception = Scripting::CreateArgumentNullException("reflectionData");
    else
        parameters.reflectionData->PrepareSchedule(exception);
    if (exception->IsSet())
        return JobFence{};

    BatchAllocator batch;
    BatchQuery* query = nullptr;
    batch.Allocate(query, 1, 8);
    WorkStealingAllocationData ranges{};
    AllocateWorkStealingRange(batch, static_cast<uint32_t>(commandCount), static_cast<uint32_t>(minimumCommandsPerJob),
                              ranges, -1);
    void* block = batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitUninitialized);
    (void)block;
    query->commands = commands;
    query->results = results;
    query->perCommandValue = perCommandValue;
    InitializeWorkStealingRange(ranges, query->ranges);

    const JobsCallbackFunctions callbacks{};
    JobFence fence;
    GetScriptingJobBatchScheduler()->ScheduleJobForEachInternal(fence, execute, query, query->ranges.participantCount,
                                                                &BatchCleanupJob, &callbacks, parameters.dependency,
                                                                1, &query->ranges);
    return fence;
}

void BatchQuery::BatchCleanupJob(void* batch)
{
    ProfilerMarkerScope sample(s_ResultsJobMarker);
    OXLEN_FREE(kMemTempJobAlloc, batch);
}
