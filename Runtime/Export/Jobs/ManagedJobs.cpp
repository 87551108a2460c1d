#include "Runtime/Export/Jobs/ManagedJobs.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/LeakDetection.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/Jobs.bindings.h"
#include "Runtime/Export/Unsafe/ManagedTempMemScope.h"
#include "Runtime/Export/Unsafe/UnsafeUtility.bindings.h"
#include "Runtime/Fervo/FervoCompilerService.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
constexpr size_t kStackJobDataSize = 1936;

typedef void CompiledJobFunction(void* jobData, void* additionalPointer, ManagedJobData* data,
                                 WorkStealingRange* ranges, int jobIndex);

// The thread's active job index with the kind bits of a script job, for the scope.
class ThreadState
{
public:
    explicit ThreadState(uint32_t kind)
    {
        const uint32_t word = ThreadJobIndex::GetActiveJobIndex();
        if ((word & ThreadJobIndex::kActiveBit) != 0)
        {
            m_Previous = word;
            ThreadJobIndex::SetActiveJobIndex((word & 0x8fffffffu) | kind | ThreadJobIndex::kActiveBit);
        }
        else
            ThreadJobIndex::AllocActiveJobIndex(kind);
    }
    ~ThreadState()
    {
        if (m_Previous != 0)
            ThreadJobIndex::SetActiveJobIndex(m_Previous);
        else
            ThreadJobIndex::FreeActiveJobIndex();
    }
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

private:
    uint32_t m_Previous = 0;
};

void* CompiledExecuteFunction(const JobReflectionData& reflection)
{
    return ScriptingJobs::GetJobCompilerEnabled() ? reflection.compiledFunctions[0].load() : nullptr;
}

void ExecuteJob(ManagedJobData& data, void* compiled, int jobIndex, uint8_t* jobData)
{
    JobReflectionData& reflection = *data.reflectionData;
    const uint32_t previousSafety = ThreadAndSerializationSafeCheck::GetFlags();
    ThreadAndSerializationSafeCheck::SetFlags(0);
    {
        ThreadState state(compiled != nullptr ? ThreadJobIndex::kCompiledJobBit : ThreadJobIndex::kManagedJobBit);
        const int32_t threadIndex = static_cast<int32_t>(ThreadJobIndex::GetActiveJobIndex() & 0x8fffffffu) + 1;
        for (uint32_t offset : reflection.lists[kJobListThreadIndex])
            memcpy(jobData + offset, &threadIndex, sizeof(threadIndex));
        if (compiled != nullptr)
        {
            ManagedTempMemScope scope(false);
            FervoCompilerService::SetCurrentExecutionMode(reflection.executionMode);
            reinterpret_cast<CompiledJobFunction*>(compiled)(jobData, data.additionalPointer, &data, &data.ranges,
                                                             jobIndex);
        }
        else
        {
            ScopedThreadAttach attach(reflection.domain);
            ManagedTempMemScope scope(false);
            ScriptingInvocation invocation(reflection.delegates[0].Resolve(), reflection.invokeMethods[0]);
            invocation.Arguments().AddStruct(jobData);
            invocation.Arguments().AddIntPtr(data.additionalPointer);
            invocation.Arguments().AddIntPtr(&data);
            invocation.Arguments().AddStruct(&data.ranges);
            invocation.Arguments().AddInt(jobIndex);
            ScriptingExceptionPtr exception;
            invocation.Invoke(&exception);
        }
    }
    ThreadAndSerializationSafeCheck::SetFlags(previousSafety);
}

// Frees the containers marked for deallocation, then the job's block.
void CleanupJobData(ManagedJobData* data)
{
    const JobReflectionData& reflection = *data->reflectionData;
    for (size_t i = 0; i < reflection.lists[kJobListDeallocateBuffer].size(); ++i)
    {
        void* buffer = nullptr;
        int32_t allocator = 0;
        memcpy(&buffer, data->jobDataCopy + reflection.lists[kJobListDeallocateBuffer][i], sizeof(buffer));
        memcpy(&allocator, data->jobDataCopy + reflection.lists[kJobListDeallocateAllocator][i], sizeof(allocator));
        if (allocator == NativeCollection::kTempJob || allocator == NativeCollection::kPersistent)
            LeakDetection::Erase(buffer, LeakDetection::AllocatorToLeakCategory(allocator));
        ScriptingExceptionPtr exception;
        UnsafeUtility::Free(buffer, allocator, &exception);
        if (exception.IsSet())
        {
            Scripting::LogException(exception, 0, nullptr, true);
            break;
        }
    }
    const MemLabelId label = data->label;
    OXLEN_FREE(label, data);
}

void ForwardJobToManaged(void* userData)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    void* compiled = CompiledExecuteFunction(*data->reflectionData);
    {
        ProfilerMarkerScope sample(compiled != nullptr ? *data->reflectionData->compiledMarker
                                                       : *data->reflectionData->plainMarker);
        ExecuteJob(*data, compiled, -1, data->jobDataCopy);
    }
    CleanupJobData(data);
}

// Every participant starts from the scheduled struct; its writes stay its own.
void ForwardJobForEachToManaged(void* userData, unsigned jobIndex)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    void* compiled = CompiledExecuteFunction(*data->reflectionData);
    ProfilerMarkerScope sample(compiled != nullptr ? *data->reflectionData->compiledMarker
                                                   : *data->reflectionData->plainMarker);
    const size_t size = data->reflectionData->jobDataSize;
    alignas(64) uint8_t stackCopy[kStackJobDataSize];
    uint8_t* copy =
        size <= kStackJobDataSize ? stackCopy : static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(kMemTempAlloc, size, 64));
    memcpy(copy, data->jobDataCopy, size);
    ExecuteJob(*data, compiled, static_cast<int>(jobIndex), copy);
    if (copy != stackCopy)
        OXLEN_FREE(kMemTempAlloc, copy);
}

void ForwardJobForEachCleanup(void* userData)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    ProfilerMarkerScope sample(*data->reflectionData->cleanupMarker);
    CleanupJobData(data);
}

// The reflection record laid out, its error raised; null when nothing may be scheduled.
bool PrepareSchedule(const JobScheduleParameters& parameters, ScriptingExceptionPtr* exception)
{
    JobReflectionData& reflection = *parameters.reflectionData;
    reflection.FinalizeReflectionData(true);
    if (!reflection.error.empty())
        *exception = Scripting::CreateInvalidOperationException("%s", reflection.error.c_str());
    return !exception->IsSet();
}

// The job's block: its record and the copy of the job struct, with the parallel ranges when
// `length` is not negative.
ManagedJobData* AllocateManagedJobData(const JobScheduleParameters& parameters, void* additionalPointer, int length,
                                       int batchCount)
{
    const JobReflectionData& reflection = *parameters.reflectionData;
    BatchAllocator batch;
    ManagedJobData* data = nullptr;
    const int root = batch.Allocate(data, 1, 8);
    batch.AllocateNested<uint8_t>(root, offsetof(ManagedJobData, jobDataCopy), reflection.jobDataSize, 64);
    WorkStealingAllocationData ranges{};
    if (length >= 0)
        AllocateWorkStealingRange(batch, static_cast<uint32_t>(length), static_cast<uint32_t>(batchCount), ranges, -1);
    void* block = batch.Commit(kMemTempBackgroundJobAlloc, BatchAllocator::kCommitUninitialized);
    (void)block;
    data->reflectionData = parameters.reflectionData;
    data->additionalPointer = additionalPointer;
    data->rangeBuffer = nullptr;
    data->label = kMemTempBackgroundJobAlloc;
    memcpy(data->jobDataCopy, parameters.jobData, reflection.jobDataSize);
    data->ranges = WorkStealingRange{};
    if (length >= 0)
        InitializeWorkStealingRange(ranges, data->ranges);
    return data;
}
} // namespace

JobFence ScheduleManagedJob(const JobScheduleParameters& parameters, void* additionalPointer,
                            ScriptingExceptionPtr* exception)
{
    if (!PrepareSchedule(parameters, exception))
        return JobFence{};
    ManagedJobData* data = AllocateManagedJobData(parameters, additionalPointer, -1, 0);
    if (parameters.scheduleMode == 0)
    {
        // Running now must not overtake what the job depends on.
        JobFence dependency = parameters.dependency;
        if (dependency.handle != 0)
            CompleteFenceInternal(dependency, kWorkStealModeSteal);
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
    JobReflectionData& reflection = *parameters.reflectionData;
    reflection.FinalizeReflectionData(false);
    if (arrayLength == 0 && reflection.lists[kJobListDeallocateBuffer].empty())
        return parameters.dependency;
    if (!PrepareSchedule(parameters, exception))
        return JobFence{};
    ManagedJobData* data = AllocateManagedJobData(parameters, nullptr, std::max(arrayLength, 0), innerLoopBatchCount);
    if (parameters.scheduleMode == 0)
    {
        JobFence dependency = parameters.dependency;
        if (dependency.handle != 0)
            CompleteFenceInternal(dependency, kWorkStealModeSteal);
        ForwardJobForEachToManaged(data, 0);
        ForwardJobForEachCleanup(data);
        return JobFence{};
    }
    JobFence fence;
    GetScriptingJobBatchScheduler()->ScheduleJobForEachInternal(
        fence, &ForwardJobForEachToManaged, data, data->ranges.participantCount, &ForwardJobForEachCleanup, nullptr,
        parameters.dependency, 1, &data->ranges);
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
