#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Jobs/Jobs.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Jobs/WorkStealingRange.h"

namespace
{
#define JOB_HANDLE(member) "Oxlen.Jobs.JobHandle::" member
#define JOBS_UTILITY(member) "Oxlen.Jobs.LowLevel.Unsafe.JobsUtility::" member

using JobsFenceCall = void(JobFence*);
using JobsFenceQueryCall = unsigned char(JobFence*);
using JobsCombine2Call = void(const JobFence*, const JobFence*, JobFence*);
using JobsCombinePtrCall = void(const JobFence*, int32_t, JobFence*);
using JobsCompleteAllCall = void(JobFence*, int32_t);
using JobsBoolCall = unsigned char();
using JobsSetBoolCall = void(unsigned char);
using JobsIntCall = int32_t();
using JobsSetIntCall = void(int32_t);
using JobsVoidCall = void();
using JobsRangeCall = unsigned char(WorkStealingRange*, int32_t, int32_t*, int32_t*);

class JobsBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        JobSystem::CreateJobSystem();
    }
    void TearDown() override
    {
        JobSystem::ShutdownJobThreads();
        JobSystem::DestroyJobSystem();
        ExportBindingsTest::TearDown();
    }

    // A job that counts into `counter`.
    static JobFence ScheduleCounting(std::atomic<int>& counter)
    {
        JobFence fence;
        ScheduleJobInternal(
            fence, [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }, &counter);
        return fence;
    }
};

TEST_F(JobsBindingsTest, HandlesAreCombinedAndCompletedFromScripts)
{
    std::atomic<int> counter{0};
    JobFence a = ScheduleCounting(counter);
    JobFence b = ScheduleCounting(counter);
    const JobFence empty;
    JobFence withEmpty;
    JobFence combined;
    EXPECT_EQ(
        RunScript(
            [&]
            {
                auto* combine2 = InternalCall<JobsCombine2Call>(JOB_HANDLE("CombineDependenciesInternal2_Injected"));
                combine2(&empty, &b, &withEmpty);
                combine2(&a, &b, &combined);
                InternalCall<JobsFenceCall>(JOB_HANDLE("ScheduleBatchedJobsAndComplete"))(&combined);
                EXPECT_TRUE(InternalCall<JobsFenceQueryCall>(JOB_HANDLE("ScheduleBatchedJobsAndIsCompleted"))(&a));
            }),
        "");
    // An empty handle gives the other one itself, without a job.
    EXPECT_EQ(withEmpty.handle, b.handle);
    EXPECT_EQ(withEmpty.manual, b.manual);
    EXPECT_EQ(counter.load(), 2);
    EXPECT_EQ(combined.handle, 0u);

    JobFence fences[3] = {ScheduleCounting(counter), ScheduleCounting(counter), ScheduleCounting(counter)};
    JobFence all;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<JobsCombinePtrCall>(JOB_HANDLE("CombineDependenciesInternalPtr_Injected"))(fences, 3,
                                                                                                              &all);
                      InternalCall<JobsCompleteAllCall>(JOB_HANDLE("ScheduleBatchedJobsAndCompleteAll"))(&all, 1);
                  }),
              "");
    EXPECT_EQ(counter.load(), 5);
    for (const JobFence& fence : fences)
        EXPECT_TRUE(IsFenceDone(fence));
}

TEST_F(JobsBindingsTest, EmptyHandlesOnlyKickTheBatch)
{
    JobFence empty;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<JobsVoidCall>(JOB_HANDLE("ScheduleBatchedJobs"))();
                      InternalCall<JobsFenceCall>(JOB_HANDLE("ScheduleBatchedJobsAndComplete"))(&empty);
                      EXPECT_TRUE(InternalCall<unsigned char(const JobFence*, const JobFence*)>(
                          JOB_HANDLE("CheckFenceIsDependencyOrDidSyncFence_Injected"))(&empty, &empty));
                  }),
              "");
    EXPECT_EQ(empty.handle, 0u);
}

TEST_F(JobsBindingsTest, SwitchesAndTheExecutingJobQuery)
{
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<JobsSetBoolCall>(JOBS_UTILITY("set_JobDebuggerEnabled"))(1);
                      EXPECT_FALSE(InternalCall<JobsBoolCall>(JOBS_UTILITY("get_JobDebuggerEnabled"))());
                      InternalCall<JobsSetBoolCall>(JOBS_UTILITY("set_JobCompilerEnabled"))(2);
                      EXPECT_TRUE(ScriptingJobs::GetJobCompilerEnabled());
                      InternalCall<JobsSetBoolCall>(JOBS_UTILITY("set_JobCompilerEnabled"))(0);
                      EXPECT_FALSE(InternalCall<JobsBoolCall>(JOBS_UTILITY("get_JobCompilerEnabled"))());
                      InternalCall<JobsSetBoolCall>(JOBS_UTILITY("set_JobCompilerEnabled"))(1);

                      InternalCall<JobsSetIntCall>(JOBS_UTILITY("SetJobQueueMaximumActiveThreadCount"))(1);
                      EXPECT_EQ(InternalCall<JobsIntCall>(JOBS_UTILITY("GetJobQueueWorkerThreadCount"))(), 1);
                      InternalCall<JobsVoidCall>(JOBS_UTILITY("ResetJobWorkerCount"))();
                      EXPECT_EQ(InternalCall<JobsIntCall>(JOBS_UTILITY("GetJobQueueWorkerThreadCount"))(),
                                JobSystem::GetJobQueueWorkerThreadCount());
                      EXPECT_EQ(InternalCall<JobsIntCall>(JOBS_UTILITY("get_JobWorkerMaximumCount"))(),
                                JobSystem::GetJobQueueMaximumThreadCount());
                      EXPECT_EQ(InternalCall<void*()>(JOBS_UTILITY("GetSystemIdCellPtr"))(), nullptr);
                      EXPECT_EQ(InternalCall<int32_t(void*, void*, int32_t)>(JOBS_UTILITY("GetSystemIdMappings"))(
                                    nullptr, nullptr, 4),
                                0);

                      auto* executing = InternalCall<JobsBoolCall>(JOBS_UTILITY("get_IsExecutingJob"));
                      EXPECT_FALSE(executing());
                      ThreadJobIndex::AllocActiveJobIndex(ThreadJobIndex::kManagedJobBit);
                      EXPECT_TRUE(executing());
                      ThreadJobIndex::FreeActiveJobIndex();
                  }),
              "");
}

TEST_F(JobsBindingsTest, MainThreadSwitchesAreRefusedUnderTheirMemberNames)
{
    struct GuardedCall
    {
        const char* member;
        std::function<void()> call;
    };
    const std::vector<GuardedCall> calls = {
        {"get_JobDebuggerEnabled", [] { InternalCall<JobsBoolCall>(JOBS_UTILITY("get_JobDebuggerEnabled"))(); }},
        {"set_JobDebuggerEnabled", [] { InternalCall<JobsSetBoolCall>(JOBS_UTILITY("set_JobDebuggerEnabled"))(1); }},
        {"get_JobCompilerEnabled", [] { InternalCall<JobsBoolCall>(JOBS_UTILITY("get_JobCompilerEnabled"))(); }},
        {"set_JobCompilerEnabled", [] { InternalCall<JobsSetBoolCall>(JOBS_UTILITY("set_JobCompilerEnabled"))(0); }},
        {"GetJobQueueWorkerThreadCount",
         [] { InternalCall<JobsIntCall>(JOBS_UTILITY("GetJobQueueWorkerThreadCount"))(); }},
        {"SetJobQueueMaximumActiveThreadCount",
         [] { InternalCall<JobsSetIntCall>(JOBS_UTILITY("SetJobQueueMaximumActiveThreadCount"))(0); }},
        {"get_JobWorkerMaximumCount", [] { InternalCall<JobsIntCall>(JOBS_UTILITY("get_JobWorkerMaximumCount"))(); }},
        {"ResetJobWorkerCount", [] { InternalCall<JobsVoidCall>(JOBS_UTILITY("ResetJobWorkerCount"))(); }},
        {"GetJobBatchingEnabled", [] { InternalCall<JobsBoolCall>(JOBS_UTILITY("GetJobBatchingEnabled"))(); }},
        {"GetSystemIdCellPtr", [] { InternalCall<void*()>(JOBS_UTILITY("GetSystemIdCellPtr"))(); }},
        {"ClearSystemIds", [] { InternalCall<JobsVoidCall>(JOBS_UTILITY("ClearSystemIds"))(); }},
        {"GetSystemIdMappings", []
         { InternalCall<int32_t(void*, void*, int32_t)>(JOBS_UTILITY("GetSystemIdMappings"))(nullptr, nullptr, 0); }},
    };
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(true);
    for (const GuardedCall& guarded : calls)
    {
        const std::string refusal = RunScript(guarded.call);
        EXPECT_EQ(refusal.rfind(std::string("OxlenEngine.OxlenException: ") + guarded.member + " is not allowed", 0),
                  0u)
            << refusal;
    }
    // Handle calls and the job query have no guard.
    EXPECT_EQ(RunScript([] { InternalCall<JobsVoidCall>(JOB_HANDLE("ScheduleBatchedJobs"))(); }), "");
    EXPECT_EQ(RunScript([] { InternalCall<JobsBoolCall>(JOBS_UTILITY("get_IsExecutingJob"))(); }), "");
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(false);
}

TEST_F(JobsBindingsTest, WorkStealingRangesAreClaimedBatchByBatch)
{
    BatchAllocator batch;
    WorkStealingAllocationData data;
    AllocateWorkStealingRange(batch, 10, 3, data, 1);
    void* block = batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitClear);
    WorkStealingRange range;
    InitializeWorkStealingRange(data, range);
    std::vector<std::pair<int32_t, int32_t>> claimed;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      auto* next = InternalCall<JobsRangeCall>(JOBS_UTILITY("GetWorkStealingRange"));
                      int32_t begin = -1;
                      int32_t end = -1;
                      while (next(&range, 0, &begin, &end))
                          claimed.emplace_back(begin, end);
                      EXPECT_EQ(begin, 0);
                      EXPECT_EQ(end, 0);
                  }),
              "");
    free_alloc_internal(block, kMemTempJobAlloc, __FILE__, __LINE__);
    EXPECT_EQ(claimed, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {3, 6}, {6, 9}, {9, 10}}));
}
} // namespace
