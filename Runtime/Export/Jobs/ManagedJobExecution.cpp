#include "Runtime/Export/Jobs/ManagedJobExecution.h"

#include <cstring>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/LeakDetection.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/Jobs.bindings.h"
#include "Runtime/Export/Jobs/ManagedJobs.h"
#include "Runtime/Export/Unsafe/ManagedTempMemScope.h"
#include "Runtime/Export/Unsafe/UnsafeUtility.bindings.h"
#include "Runtime/Fervo/FervoCompilerService.h"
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
typedef void CompiledSharedJobFunction1(void* job0, void* a, void* b, void* ranges, int jobIndex);
typedef void CompiledSharedJobFunction2(void* job0, void* job1, void* a, void* b, void* ranges, int jobIndex);
typedef void CompiledSharedJobFunction3(void* job0, void* job1, void* job2, void* a, void* b, void* ranges,
                                        int jobIndex);
constexpr int kMaxSharedJobs = 3;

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

void* CompiledFunction(const JobReflectionData& reflection, int slot)
{
    return ScriptingJobs::GetJobCompilerEnabled() ? reflection.compiledFunctions[slot].load() : nullptr;
}

// A container converted from a list still points at the list's header (tagged with bit 0); it gets
// the list's buffer, length and capacity as they are when the job starts.
void PatchListToArray(const JobReflectionData& reflection, uint8_t* jobData)
{
    for (uint32_t offset : reflection.lists[kJobListDeferredConvertListToArray])
    {
        uint64_t header = 0;
        uint32_t patched = 0;
        memcpy(&header, jobData + offset, sizeof(header));
        memcpy(&patched, jobData + offset + 12, sizeof(patched));
        if (patched != 0 || (header & 1) == 0)
            continue;
        const uint8_t* list = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(header & ~uint64_t(1)));
        memcpy(jobData + offset, list, sizeof(uint64_t));
        memcpy(jobData + offset + 8, list + 8, sizeof(uint32_t));
        memcpy(jobData + offset + 12, list + 16, sizeof(uint32_t));
    }
}

uint32_t JobKind(const void* compiled)
{
    return compiled != nullptr ? ThreadJobIndex::kCompiledJobBit : ThreadJobIndex::kManagedJobBit;
}

// The 1-based worker index into the thread-index fields, then the list containers.
void PatchJobData(const JobReflectionData& reflection, uint8_t* jobData)
{
    const int32_t threadIndex = static_cast<int32_t>(ThreadJobIndex::GetActiveJobIndex() & 0x8fffffffu) + 1;
    for (uint32_t offset : reflection.lists[kJobListThreadIndex])
        memcpy(jobData + offset, &threadIndex, sizeof(threadIndex));
    PatchListToArray(reflection, jobData);
}

void ExecuteJob(ManagedJobData& data, void* compiled, int jobIndex, uint8_t* jobData, int slot)
{
    JobReflectionData& reflection = *data.reflectionData;
    const uint32_t previousSafety = ThreadAndSerializationSafeCheck::GetFlags();
    ThreadAndSerializationSafeCheck::SetFlags(0);
    {
        ThreadState state(JobKind(compiled));
        PatchJobData(reflection, jobData);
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
            ScriptingInvocation invocation(reflection.delegates[slot].Resolve(), reflection.invokeMethods[slot]);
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

profiling::Marker& MarkerFor(const JobReflectionData& reflection, const void* compiled)
{
    return compiled != nullptr ? *reflection.compiledMarker : *reflection.plainMarker;
}
} // namespace

void ForwardJobToManaged(void* userData)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    void* compiled = CompiledFunction(*data->reflectionData, 0);
    {
        ProfilerMarkerScope sample(MarkerFor(*data->reflectionData, compiled));
        ExecuteJob(*data, compiled, -1, data->jobDataCopy, 0);
    }
    CleanupJobData(data);
}

// Every participant starts from the scheduled struct; its writes stay its own.
void ForwardJobForEachToManaged(void* userData, unsigned jobIndex)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    void* compiled = CompiledFunction(*data->reflectionData, 0);
    ProfilerMarkerScope sample(MarkerFor(*data->reflectionData, compiled));
    const size_t size = data->reflectionData->jobDataSize;
    alignas(64) uint8_t stackCopy[kStackJobDataSize];
    uint8_t* copy =
        size <= kStackJobDataSize ? stackCopy : static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(kMemTempAlloc, size, 64));
    memcpy(copy, data->jobDataCopy, size);
    ExecuteJob(*data, compiled, static_cast<int>(jobIndex), copy, 0);
    if (copy != stackCopy)
        OXLEN_FREE(kMemTempAlloc, copy);
}

void ForwardJobForEachToManagedDefer(void* userData, unsigned jobIndex)
{
    if (static_cast<ManagedJobData*>(userData)->ranges.count != 0)
        ForwardJobForEachToManaged(userData, jobIndex);
}

// The scheduler hands a prepare function no participant, so the function sees -1.
void ForwardJobForEachToManagedPreExecute(void* userData)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    void* compiled = CompiledFunction(*data->reflectionData, 1);
    if (compiled == nullptr)
        return;
    ProfilerMarkerScope sample(*data->reflectionData->compiledMarker);
    ExecuteJob(*data, compiled, -1, data->jobDataCopy, 1);
}

void ForwardJobManualForEachToManaged(void* userData)
{
    const ManagedManualForEachJobData& record = *static_cast<ManagedManualForEachJobData*>(userData);
    ForwardJobForEachToManaged(record.data, static_cast<unsigned>(record.jobIndex));
}

void ForwardJobForEachCleanup(void* userData)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    ProfilerMarkerScope sample(*data->reflectionData->cleanupMarker);
    CleanupJobData(data);
}

void PrepareDeferWorkstealingRangeJob(void* userData)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    ProfilerMarkerScope sample(*data->reflectionData->cleanupMarker);
    int32_t length = 0;
    memcpy(&length, static_cast<const uint8_t*>(data->additionalPointer) + 8, sizeof(length));
    BatchAllocator batch;
    WorkStealingAllocationData ranges{};
    AllocateWorkStealingRange(batch, static_cast<uint32_t>(length > 0 ? length : 0), data->ranges.batchSize, ranges,
                              static_cast<int>(data->ranges.participantCount));
    data->rangeBuffer = batch.Commit(data->label, BatchAllocator::kCommitUninitialized);
    InitializeWorkStealingRange(ranges, data->ranges);
}

void CleanupDeferWorkstealingRangeJob(void* userData)
{
    ManagedJobData* data = static_cast<ManagedJobData*>(userData);
    ProfilerMarkerScope sample(*data->reflectionData->cleanupMarker);
    OXLEN_FREE(data->label, data->rangeBuffer);
    CleanupJobData(data);
}

void ExecuteJobWithSharedJobData(const ExecuteJobData* datas, int count, int functionIndex, void* pointerA,
                                 void* pointerB, bool, uint32_t safetyWord, bool, bool markAsJob)
{
    if (datas == nullptr || count < 1 || count > kMaxSharedJobs || functionIndex < 0 || functionIndex > 2)
        return;
    JobReflectionData& reflection = *datas[0].reflectionData;
    for (int i = 0; i < count; ++i)
        datas[i].reflectionData->FinalizeReflectionData(false);
    void* compiled = CompiledFunction(reflection, functionIndex);
    ProfilerMarkerScope sample(MarkerFor(reflection, compiled));
    const uint32_t previousSafety = ThreadAndSerializationSafeCheck::GetFlags();
    ThreadAndSerializationSafeCheck::SetFlags(safetyWord);
    {
        ThreadState state(markAsJob ? JobKind(compiled) : 0);
        for (int i = 0; i < count; ++i)
            PatchJobData(*datas[i].reflectionData, static_cast<uint8_t*>(datas[i].jobData));
        if (compiled != nullptr)
        {
            ManagedTempMemScope scope(false);
            if (count == 1)
                reinterpret_cast<CompiledSharedJobFunction1*>(compiled)(datas[0].jobData, pointerA, pointerB, nullptr,
                                                                        -1);
            else if (count == 2)
                reinterpret_cast<CompiledSharedJobFunction2*>(compiled)(datas[0].jobData, datas[1].jobData, pointerA,
                                                                        pointerB, nullptr, -1);
            else
                reinterpret_cast<CompiledSharedJobFunction3*>(compiled)(datas[0].jobData, datas[1].jobData,
                                                                        datas[2].jobData, pointerA, pointerB, nullptr,
                                                                        -1);
        }
        else if (reflection.invokeMethods[functionIndex] != nullptr)
        {
            ScopedThreadAttach attach(reflection.domain);
            ManagedTempMemScope scope(false);
            ScriptingInvocation invocation(reflection.delegates[functionIndex].Resolve(),
                                           reflection.invokeMethods[functionIndex]);
            for (int i = 0; i < count; ++i)
                invocation.Arguments().AddStruct(datas[i].jobData);
            invocation.Arguments().AddIntPtr(pointerA);
            invocation.Arguments().AddIntPtr(pointerB);
            invocation.Arguments().AddStruct(nullptr);
            invocation.Arguments().AddInt(-1);
            ScriptingExceptionPtr exception;
            invocation.Invoke(&exception);
        }
    }
    ThreadAndSerializationSafeCheck::SetFlags(previousSafety);
}
