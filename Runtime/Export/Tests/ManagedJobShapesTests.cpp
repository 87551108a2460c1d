// Script jobs of the other shapes: deferred-length parallel-for, one job per transform hierarchy
// block, read-only parallel-for over transforms, batched queries; list containers patched when a
// job starts, the compiled pre-execute function, compilation requested off the main thread and the
// domain-unload hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Jobs/BatchQuery.h"
#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/ManagedJobExecution.h"
#include "Runtime/Export/Jobs/Jobs.bindings.h"
#include "Runtime/Export/Jobs/ManagedJobs.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Export/Tests/ManagedJobsTestSupport.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/TransformAccessArray.h"

namespace
{
using ShapeDeferCall = void(const JobScheduleParameters*, int32_t, void*, void*, JobFence*);
using ShapeTransformCall = void(const JobScheduleParameters*, TransformAccessArray*, JobFence*);
using ShapeTransformReadOnlyCall = void(const JobScheduleParameters*, TransformAccessArray*, int32_t, JobFence*);

// A list header: buffer, 32-bit length at byte 8, 32-bit capacity at byte 16.
struct ShapeListHeader
{
    void* buffer;
    int32_t length;
    int32_t unused;
    int32_t capacity;
};

std::atomic<int> gShapePreExecuteCalls{0};
std::atomic<int> gShapePreExecuteIndex{0};
std::atomic<int> gShapePreExecuteCompiledBit{0};

void ShapePreExecute(void*, void*, ManagedJobData*, WorkStealingRange*, int jobIndex)
{
    gShapePreExecuteCalls++;
    gShapePreExecuteIndex = jobIndex;
    gShapePreExecuteCompiledBit = (ThreadJobIndex::GetActiveJobIndex() & ThreadJobIndex::kCompiledJobBit) != 0;
}

std::atomic<int> gShapeBatchCommands{0};
std::atomic<void*> gShapeBatchSeenCommands{nullptr};

void ShapeBatchExecute(void* batch, unsigned jobIndex)
{
    BatchQuery& query = *static_cast<BatchQuery*>(batch);
    gShapeBatchSeenCommands = query.commands;
    uint32_t begin = 0;
    uint32_t end = 0;
    while (GetWorkStealingRange(query.ranges, jobIndex, begin, end))
        gShapeBatchCommands += int(end - begin);
}

// What a compiled shared-data function saw: its job structs' values, its two pointers, its index.
struct ShapeSharedCall
{
    int calls;
    int values[3];
    void* a;
    void* b;
    int jobIndex;
    uint32_t activeWord;
};
ShapeSharedCall gShapeSharedCall{};

void ShapeSharedSeen(std::initializer_list<void*> jobs, void* a, void* b, int jobIndex)
{
    gShapeSharedCall.calls++;
    int i = 0;
    for (void* job : jobs)
        gShapeSharedCall.values[i++] = static_cast<CountJobData*>(job)->value;
    gShapeSharedCall.a = a;
    gShapeSharedCall.b = b;
    gShapeSharedCall.jobIndex = jobIndex;
    gShapeSharedCall.activeWord = ThreadJobIndex::GetActiveJobIndex();
}

void ShapeShared2(void* job0, void* job1, void* a, void* b, void*, int jobIndex)
{
    ShapeSharedSeen({job0, job1}, a, b, jobIndex);
}

void ShapeShared3(void* job0, void* job1, void* job2, void* a, void* b, void*, int jobIndex)
{
    ShapeSharedSeen({job0, job1, job2}, a, b, jobIndex);
}

class ManagedJobShapesTest : public ManagedJobsBindingsTest
{
protected:
    void TearDown() override
    {
        for (TransformAccessArray* array : m_Arrays)
            DestroyTransformAccessArray(array);
        ManagedJobsBindingsTest::TearDown();
    }

    JobReflectionData* RegisterLaidOut(NatrunClass* jobStruct)
    {
        JobReflectionData* reflection = nullptr;
        EXPECT_EQ(RunScript([&] { reflection = Register(jobStruct); }), "");
        reflection->FinalizeReflectionData(false);
        return reflection;
    }

    // Three roots with a child each: six transforms in three hierarchies.
    TransformAccessArray* MakeFamilies()
    {
        std::vector<Transform*> transforms;
        for (const char* name : {"A", "B", "C"})
        {
            Transform* root = MakePlaced(name);
            transforms.push_back(root);
            transforms.push_back(MakePlaced("Child", root));
        }
        TransformAccessArray* array = CreateTransformAccessArray(0, 3);
        m_Arrays.push_back(array);
        SetTransforms(*array, transforms.data(), uint32_t(transforms.size()));
        return array;
    }

    std::vector<TransformAccessArray*> m_Arrays;
};

TEST_F(ManagedJobShapesTest, DeferredParallelForsReadTheirListLengthWhenTheyStart)
{
    const struct
    {
        int32_t lengthAtSchedule;
        int32_t lengthAtStart;
    } cases[] = {{3, 9}, {4, 0}};
    for (const auto& c : cases)
    {
        observations.calls = 0;
        observations.indices = 0;
        JobReflectionData* reflection = RegisterLaidOut(MakeJobStruct("DeferJob"));
        ShapeListHeader list{nullptr, c.lengthAtSchedule, 0, 0};
        CountJobData job{1};
        JobFence gate = CreateManualJobFence();
        JobFence result;
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          // Run-now mode does not apply: the job waits for its list.
                          const JobScheduleParameters parameters{gate, 0, reflection, &job};
                          InternalCall<ShapeDeferCall>(MANAGED_JOBS_UTILITY(
                              "ScheduleParallelForDeferArraySize_Injected"))(&parameters, 2, &list, nullptr, &result);
                      }),
                  "");
        ASSERT_NE(result.handle, 0u);
        list.length = c.lengthAtStart;
        CompleteManualJobFence(gate);
        CompleteFenceInternal(result);
        EXPECT_EQ(observations.indices.load(), c.lengthAtStart) << c.lengthAtStart;
        if (c.lengthAtStart == 0)
            EXPECT_EQ(observations.calls.load(), 0);
    }
}

TEST_F(ManagedJobShapesTest, ListContainersSeeTheListAsTheJobStarts)
{
    NatrunClass* jobStruct = MakeJobStruct("ListJob", GetCommonScriptingClasses().intPtr);
    natrunbuild_class_add_field(jobStruct, "extra", scripting_class_get_type(GetCommonScriptingClasses().intPtr),
                                kNatrunFieldAttributePublic);
    JobReflectionData* reflection = RegisterLaidOut(jobStruct);
    ASSERT_GE(reflection->jobDataSize, 24u);
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(jobStruct, fields);
    const uint32_t offset = scripting_field_get_offset(fields[1]) - scripting_object_header_size();
    reflection->lists[kJobListDeferredConvertListToArray].push_back(offset);

    int32_t elements[8] = {};
    ShapeListHeader list{elements, 5, 0, 8};
    const struct
    {
        uint32_t marker; // the 32-bit word at offset + 12
        bool patched;
    } cases[] = {{0, true}, {7, false}};
    for (const auto& c : cases)
    {
        alignas(16) uint8_t job[64] = {};
        const uint64_t tagged = reinterpret_cast<uintptr_t>(&list) | 1;
        memcpy(job + offset, &tagged, sizeof(tagged));
        memcpy(job + offset + 12, &c.marker, sizeof(c.marker));
        uint8_t seen[16] = {};
        observations.onRun = [&](void* data, void*, WorkStealingRange*, int)
        { memcpy(seen, static_cast<uint8_t*>(data) + offset, sizeof(seen)); };
        JobFence fence;
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          const JobScheduleParameters parameters{JobFence{}, 1, reflection, job};
                          InternalCall<ManagedJobsScheduleCall>(MANAGED_JOBS_UTILITY("Schedule_Injected"))(&parameters,
                                                                                                           &fence);
                      }),
                  "");
        CompleteFenceInternal(fence);
        uint64_t buffer = 0;
        uint32_t length = 0;
        uint32_t capacity = 0;
        memcpy(&buffer, seen, 8);
        memcpy(&length, seen + 8, 4);
        memcpy(&capacity, seen + 12, 4);
        if (c.patched)
        {
            EXPECT_EQ(buffer, reinterpret_cast<uintptr_t>(elements));
            EXPECT_EQ(length, 5u);
            EXPECT_EQ(capacity, 8u);
        }
        else
        {
            EXPECT_EQ(buffer, tagged);
            EXPECT_EQ(capacity, c.marker);
        }
    }
}

TEST_F(ManagedJobShapesTest, TransformJobsRunPerHierarchyBlockOrReadOnlyOverAllTransforms)
{
    TransformAccessArray* array = MakeFamilies();
    JobReflectionData* reflection = RegisterLaidOut(MakeJobStruct("TransformJob"));
    std::vector<TransformJobData> seenRecords;
    std::mutex seenLock;
    observations.onRun = [&](void*, void* additional, WorkStealingRange*, int)
    {
        std::lock_guard<std::mutex> lock(seenLock);
        seenRecords.push_back(*static_cast<TransformJobData*>(additional));
    };
    CountJobData job{2};
    JobFence writers;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      const JobScheduleParameters parameters{JobFence{}, 1, reflection, &job};
                      InternalCall<ShapeTransformCall>(MANAGED_JOBS_UTILITY("ScheduleParallelForTransform_Injected"))(
                          &parameters, array, &writers);
                  }),
              "");
    ASSERT_NE(writers.handle, 0u);
    EXPECT_EQ(array->lastScheduledFence.handle, writers.handle);
    const size_t blocks = array->jobBlockCount;
    EXPECT_EQ(blocks, 3u);
    CompleteFenceInternal(writers);
    EXPECT_EQ(observations.calls.load(), int(blocks));
    EXPECT_EQ(observations.jobIndices.load(), (1u << blocks) - 1);
    EXPECT_EQ(observations.indices.load(), 6);
    EXPECT_EQ(observations.valueSum.load(), 2 * int(blocks));

    observations.indices = 0;
    JobFence readers;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      const JobScheduleParameters parameters{JobFence{}, 1, reflection, &job};
                      InternalCall<ShapeTransformReadOnlyCall>(MANAGED_JOBS_UTILITY(
                          "ScheduleParallelForTransformReadOnly_Injected"))(&parameters, array, 1, &readers);
                  }),
              "");
    ASSERT_NE(readers.handle, 0u);
    CompleteFenceInternal(readers);
    EXPECT_EQ(observations.indices.load(), 6);
    for (const TransformJobData& record : seenRecords)
    {
        EXPECT_EQ(record.array, array);
        EXPECT_EQ(record.isReadOnly, &record >= &seenRecords[blocks] ? 1 : 0);
    }

    JobFence result{123, 0};
    ExpectEachRefusedOffTheMainThread(
        {{"ScheduleParallelForTransform_Injected",
          [&](NatrunObject*)
          {
              const JobScheduleParameters parameters{JobFence{}, 1, reflection, &job};
              InternalCall<ShapeTransformCall>(MANAGED_JOBS_UTILITY("ScheduleParallelForTransform_Injected"))(
                  &parameters, array, &result);
          }},
         {"ScheduleParallelForTransformReadOnly_Injected",
          [&](NatrunObject*)
          {
              const JobScheduleParameters parameters{JobFence{}, 1, reflection, &job};
              InternalCall<ShapeTransformReadOnlyCall>(MANAGED_JOBS_UTILITY(
                  "ScheduleParallelForTransformReadOnly_Injected"))(&parameters, array, 1, &result);
          }}},
        nullptr);
}

TEST_F(ManagedJobShapesTest, JobsWithRangesOfTheirOwnClaimThemOnceAndStealNothing)
{
    alignas(64) WorkStealingSlot slots[2];
    slots[0].word = (uint64_t(4) << 32) | 0;
    slots[1].word = (uint64_t(6) << 32) | 4;
    WorkStealingRange ranges{kJobOwnRangeBatchSize, 2, 6, slots};
    std::vector<std::vector<int32_t>> claims;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      auto* next = InternalCall<ManagedJobsRangeCall>(MANAGED_JOBS_UTILITY("GetWorkStealingRange"));
                      for (const int32_t job : {1, 1, 0, 0, 2})
                      {
                          int32_t begin = -1;
                          int32_t end = -1;
                          const bool found = next(&ranges, job, &begin, &end) != 0;
                          claims.push_back({job, found, begin, end});
                      }
                  }),
              "");
    const std::vector<std::vector<int32_t>> expected = {
        {1, true, 4, 6}, {1, false, 0, 0}, {0, true, 0, 4}, {0, false, 0, 0}, {2, false, 0, 0}};
    EXPECT_EQ(claims, expected);
}

TEST_F(ManagedJobShapesTest, ACompiledPreExecuteFunctionRunsOnceBeforeTheParticipants)
{
    for (const bool compilerEnabled : {true, false})
    {
        gShapePreExecuteCalls = 0;
        observations.indices = 0;
        JobReflectionData* reflection = RegisterLaidOut(MakeJobStruct("PreExecuteJob"));
        // Compilation requested first, so that the slot is not cleared by the request.
        reflection->FinalizeReflectionData(true);
        reflection->compiledFunctions[1] = reinterpret_cast<void*>(&ShapePreExecute);
        ScriptingJobs::SetJobCompilerEnabled(compilerEnabled);
        CountJobData job{1};
        JobFence fence;
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          const JobScheduleParameters parameters{JobFence{}, 1, reflection, &job};
                          InternalCall<ManagedJobsParallelForCall>(MANAGED_JOBS_UTILITY(
                              "ScheduleParallelFor_Injected"))(&parameters, 8, 2, &fence);
                      }),
                  "");
        CompleteFenceInternal(fence);
        ScriptingJobs::SetJobCompilerEnabled(true);
        EXPECT_EQ(observations.indices.load(), 8);
        EXPECT_EQ(gShapePreExecuteCalls.load(), compilerEnabled ? 1 : 0);
        if (compilerEnabled)
        {
            EXPECT_EQ(gShapePreExecuteIndex.load(), -1);
            EXPECT_EQ(gShapePreExecuteCompiledBit.load(), 1);
        }
    }
}

TEST_F(ManagedJobShapesTest, BatchedQueriesClaimEveryCommandOnce)
{
    JobReflectionData* reflection = RegisterLaidOut(MakeJobStruct("QueryJob"));
    int commands[10] = {};
    const struct
    {
        int count;
        int minimumPerJob;
        int claimed;
    } cases[] = {{10, 0, 10}, {10, 3, 10}, {1, 5, 1}};
    for (const auto& c : cases)
    {
        gShapeBatchCommands = 0;
        const JobScheduleParameters parameters{JobFence{}, 0, reflection, nullptr};
        ScriptingExceptionPtr exception;
        JobFence fence = BatchQuery::ScheduleBatch(parameters, commands, c.count, nullptr, 0, c.minimumPerJob, 0,
                                                   &ShapeBatchExecute, &exception);
        ASSERT_NE(fence.handle, 0u);
        CompleteFenceInternal(fence);
        EXPECT_EQ(gShapeBatchCommands.load(), c.claimed);
        EXPECT_EQ(gShapeBatchSeenCommands.load(), static_cast<void*>(commands));
    }
    JobFence dependency;
    ScheduleJobInternal(
        dependency, [](void*) {}, nullptr);
    const JobScheduleParameters parameters{dependency, 1, reflection, nullptr};
    ScriptingExceptionPtr exception;
    EXPECT_EQ(BatchQuery::ScheduleBatch(parameters, commands, 0, nullptr, 0, 1, 0, &ShapeBatchExecute, &exception)
                  .handle,
              dependency.handle);
    CompleteFenceInternal(dependency);

    JobReflectionData* refused = RegisterLaidOut(MakeJobStruct("RefusedQueryJob", GetCommonScriptingClasses().string));
    const JobScheduleParameters refusedParameters{JobFence{}, 1, refused, nullptr};
    EXPECT_EQ(BatchQuery::ScheduleBatch(refusedParameters, commands, 4, nullptr, 0, 1, 0, &ShapeBatchExecute,
                                        &exception)
                  .handle,
              0u);
    EXPECT_TRUE(exception.IsSet());
}

TEST_F(ManagedJobShapesTest, CompilationAskedForOffTheMainThreadIsRequestedByTheMainThreadPass)
{
    JobReflectionData* reflection = RegisterLaidOut(MakeJobStruct("WorkerScheduledJob"));
    std::thread([&] { reflection->FinalizeReflectionData(true); }).join();
    EXPECT_EQ(reflection->compilationId, 0u);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_NE(reflection->compilationId, 0u);

    // A request still queued when the records are freed is dropped with them.
    JobReflectionData* dropped = RegisterLaidOut(MakeJobStruct("DroppedJob"));
    std::thread([&] { dropped->FinalizeReflectionData(true); }).join();
    CleanupAllJobReflectionData();
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
}

TEST_F(ManagedJobShapesTest, NoJobTypeIsRegisteredWhileADomainUnloads)
{
    RegisterLaidOut(MakeJobStruct("BeforeUnloadJob"));
    LogCapture log;
    log.Expect(LogType_Error, "Cannot create job reflection data during domain unloading");
    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
    JobReflectionData* during = reinterpret_cast<JobReflectionData*>(1);
    EXPECT_EQ(RunScript([&] { during = Register(MakeJobStruct("DuringUnloadJob")); }), "");
    EXPECT_EQ(during, nullptr);
    GlobalCallbacks::Get().domainUnloadComplete.Invoke();
    JobReflectionData* after = nullptr;
    EXPECT_EQ(RunScript([&] { after = Register(MakeJobStruct("AfterUnloadJob")); }), "");
    EXPECT_NE(after, nullptr);
}
TEST_F(ManagedJobShapesTest, SharedJobDataRunsOneFunctionOfTheFirstRecordOnEveryStruct)
{
    JobReflectionData* managed = RegisterLaidOut(MakeJobStruct("SharedManagedJob"));
    JobReflectionData* compiled2 = RegisterLaidOut(MakeJobStruct("SharedPairJob"));
    JobReflectionData* compiled3 = RegisterLaidOut(MakeJobStruct("SharedTripleJob"));
    for (JobReflectionData* reflection : {managed, compiled2, compiled3})
        reflection->FinalizeReflectionData(true);
    compiled2->compiledFunctions[0] = reinterpret_cast<void*>(&ShapeShared2);
    compiled3->compiledFunctions[0] = reinterpret_cast<void*>(&ShapeShared3);
    CountJobData jobs[4] = {{10}, {20}, {30}, {40}};
    int a = 0;
    int b = 0;
    void* seenA = nullptr;
    observations.onRun = [&](void*, void* additional, WorkStealingRange*, int) { seenA = additional; };
    const struct
    {
        JobReflectionData* first;
        int count;
        int functionIndex;
        bool markAsJob;
        int managedCalls;
        int compiledCalls;
        uint32_t kindBit;
    } cases[] = {
        {managed, 1, 0, true, 1, 0, ThreadJobIndex::kManagedJobBit},
        {compiled2, 2, 0, true, 0, 1, ThreadJobIndex::kCompiledJobBit},
        {compiled3, 3, 0, false, 0, 1, 0},
        {compiled3, 4, 0, true, 0, 0, 0},
        {managed, 1, 3, true, 0, 0, 0},
        {managed, 1, 1, true, 0, 0, 0}, // no pre-execute delegate
    };
    for (const auto& c : cases)
    {
        observations.calls = 0;
        observations.executingJob = 0;
        gShapeSharedCall = ShapeSharedCall{};
        ExecuteJobData datas[4];
        for (int i = 0; i < 4; ++i)
            datas[i] = ExecuteJobData{&jobs[i], i == 0 ? c.first : managed};
        ExecuteJobWithSharedJobData(datas, c.count, c.functionIndex, &a, &b, false, 1, false, c.markAsJob);
        SCOPED_TRACE(testing::Message() << c.first->name.c_str() << " count " << c.count << " index " << c.functionIndex);
        EXPECT_EQ(observations.calls.load(), c.managedCalls);
        EXPECT_EQ(gShapeSharedCall.calls, c.compiledCalls);
        if (c.managedCalls != 0)
        {
            EXPECT_EQ(observations.valueSum.load(), 10);
            EXPECT_EQ(seenA, &a);
            EXPECT_EQ(observations.executingJob.load(), 1);
            // The caller's safety word, not the job's.
            EXPECT_EQ(observations.guardedState.load(), 1);
        }
        if (c.compiledCalls != 0)
        {
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(gShapeSharedCall.values[i], jobs[i].value);
            EXPECT_EQ(gShapeSharedCall.a, &a);
            EXPECT_EQ(gShapeSharedCall.b, &b);
            EXPECT_EQ(gShapeSharedCall.jobIndex, -1);
            EXPECT_EQ(gShapeSharedCall.activeWord & (ThreadJobIndex::kManagedJobBit | ThreadJobIndex::kCompiledJobBit),
                      c.kindBit);
        }
        observations.valueSum = 0;
        observations.guardedState = 0;
    }
    EXPECT_EQ(ThreadJobIndex::GetActiveJobIndex(), 0u);
}

TEST_F(ManagedJobShapesTest, ShuttingTheJobThreadsDownFreesTheJobTypes)
{
    const size_t before = GetMemoryManagerPtr()->GetAllocatedMemory(kMemNativeArray);
    RegisterLaidOut(MakeJobStruct("FreedJob"));
    RegisterLaidOut(MakeJobStruct("OtherFreedJob"));
    EXPECT_GT(GetMemoryManagerPtr()->GetAllocatedMemory(kMemNativeArray), before);
    JobSystem::ShutdownJobThreads();
    EXPECT_EQ(GetMemoryManagerPtr()->GetAllocatedMemory(kMemNativeArray), before);
    JobSystem::DestroyJobSystem();
    JobSystem::CreateJobSystem();
}
TEST_F(ManagedJobShapesTest, SchedulesWithoutTheirRecordJobStructListOrArrayAreRefused)
{
    JobReflectionData* reflection = RegisterLaidOut(MakeJobStruct("RefusedJob"));
    TransformAccessArray* array = MakeFamilies();
    ShapeListHeader list{nullptr, 4, 0, 0};
    CountJobData job{1};
    // Each schedule call with what it is given; the record, the struct, the list and the array may be null.
    const auto schedules = [&](JobReflectionData* record, void* jobData, void* listData, TransformAccessArray* transforms)
    {
        const JobScheduleParameters parameters{JobFence{}, 1, record, jobData};
        const std::vector<std::function<void(JobFence*)>> calls = {
            [=](JobFence* result)
            { InternalCall<ManagedJobsScheduleCall>(MANAGED_JOBS_UTILITY("Schedule_Injected"))(&parameters, result); },
            [=](JobFence* result)
            {
                InternalCall<ManagedJobsParallelForCall>(MANAGED_JOBS_UTILITY("ScheduleParallelFor_Injected"))(
                    &parameters, 4, 1, result);
            },
            [=](JobFence* result)
            {
                InternalCall<ShapeDeferCall>(MANAGED_JOBS_UTILITY("ScheduleParallelForDeferArraySize_Injected"))(
                    &parameters, 1, listData, nullptr, result);
            },
            [=](JobFence* result)
            {
                InternalCall<ShapeTransformCall>(MANAGED_JOBS_UTILITY("ScheduleParallelForTransform_Injected"))(
                    &parameters, transforms, result);
            },
            [=](JobFence* result)
            {
                InternalCall<ShapeTransformReadOnlyCall>(MANAGED_JOBS_UTILITY(
                    "ScheduleParallelForTransformReadOnly_Injected"))(&parameters, transforms, 1, result);
            },
        };
        return calls;
    };
    const struct
    {
        const char* missing;
        JobReflectionData* record;
        void* jobData;
        bool withList;
        bool withArray;
        std::vector<size_t> refusedCalls;
    } cases[] = {
        {"reflectionData", nullptr, &job, true, true, {0, 1, 2, 3, 4}},
        {"jobData", reflection, nullptr, true, true, {0, 1, 2, 3, 4}},
        {"list", reflection, &job, false, true, {2}},
        {"transforms", reflection, &job, true, false, {3, 4}},
    };
    for (const auto& c : cases)
    {
        const auto calls = schedules(c.record, c.jobData, c.withList ? &list : nullptr, c.withArray ? array : nullptr);
        for (size_t call : c.refusedCalls)
        {
            JobFence result{123, 0};
            const std::string refusal = RunScript([&] { calls[call](&result); });
            EXPECT_EQ(refusal.rfind("System.ArgumentNullException", 0), 0u) << c.missing << " " << call << refusal;
            EXPECT_NE(refusal.find(c.missing), std::string::npos) << refusal;
            EXPECT_EQ(result.handle, 0u);
        }
    }
    EXPECT_EQ(observations.calls.load(), 0);
}
} // namespace
