#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/PlatformThreadConfig.h"
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/BlockingJob.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

using jobtest::Increment;
using jobtest::JobSystemTest;
using jobtest::Pause;
using jobtest::WaitUntil;

namespace
{
class JobWorkerCountOption : public testing::Test
{
protected:
    void TearDown() override { BootConfig::GetGlobalConfig().RemoveAll(); }
};
} // namespace

TEST_F(JobWorkerCountOption, ValidInvalidAndClampedValues)
{
    struct Case
    {
        const char* value; // null: the option is absent
        int processors;
        int workers;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {nullptr, 8, -1, {}},
        {"-1", 8, -1, {}},
        {"4", 8, 4, {"JobSystem: Creating JobQueue using job-worker-count value 4\n"}},
        {"0", 8, 0, {"JobSystem: Creating JobQueue using job-worker-count value 0\n"}},
        {"100",
         6,
         8,
         {"JobSystem: Invalid job-worker-count value 100 must be between 0->8\n",
          "JobSystem: Clamping job-worker-count value 100 to 8\n"}},
        {"100",
         129,
         64,
         {"JobSystem: Invalid job-worker-count value 100 must be between 0->64\n",
          "JobSystem: Clamping job-worker-count value 100 to 64\n"}},
        {"-5", 8, -1, {"JobSystem: Invalid job-worker-count value -5 must be between 0->8\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.value != nullptr ? c.value : "absent") << " on " << c.processors
                                        << " processors");
        BootConfig::GetGlobalConfig().RemoveAll();
        if (c.value != nullptr)
            BootConfig::GetGlobalConfig().Set("job-worker-count", c.value);
        LogCapture log;
        jobtest::SourceRecorder sources;
        const int platformMaximum = PlatformThreadConfig::GetJobSchedulerMaxThreads(c.processors);
        EXPECT_EQ(JobSystem::GetWorkerCountFromBootConfig(platformMaximum), c.workers);
        EXPECT_EQ(log.Texts(LogType_Log), c.messages);
        EXPECT_EQ(sources.Files(), std::vector<std::string>(c.messages.size(), "./Runtime/Jobs/JobSystem.cpp"));
    }
}

TEST_F(JobWorkerCountOption, AClampedCountOf64StartsTheCoresMaximumOf63)
{
    jobtest::Watchdog watchdog;
    const int count = CalculateJobQueueWorkerCount(64, 129, true);
    EXPECT_EQ(count, 64);
    JobQueue queue(count, 65536, 0, JobQueue::kJobQueueFlagsNone, "Test", "Worker", kNormalPriority,
                   JobQueue::kAnyThreadAffinity);
    EXPECT_EQ(queue.GetMaximumThreadCount(), 63);
}

TEST_F(JobSystemTest, CreatesBothQueuesAndDestroysThem)
{
    StartJobSystem(3, 2);
    ASSERT_TRUE(JobQueueCreated());
    ASSERT_NE(GetBackgroundJobQueue(), nullptr);
    EXPECT_EQ(JobSystem::GetJobQueueMaximumThreadCount(), 3);
    EXPECT_EQ(JobSystem::GetJobQueueWorkerThreadCount(), 3);
    EXPECT_EQ(GetBackgroundJobQueue()->GetMaximumThreadCount(), 2);
    EXPECT_EQ(GetJobQueue()->GetThread(0)->GetName(), "Job.worker 0");
    EXPECT_EQ(GetBackgroundJobQueue()->GetJobQueue().GetThread(1)->GetName(), "Background Job.worker 1");
    EXPECT_EQ(GetBackgroundJobQueue()->GetJobQueue().GetThread(1)->GetPriority(), kLowestPriority);

    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    m_Started = false;
    EXPECT_FALSE(JobQueueCreated());
    EXPECT_EQ(GetBackgroundJobQueue(), nullptr);
    EXPECT_FALSE(JobSystem::ExecuteOneJobQueueJob());
    // Without a main queue every fence reads as done.
    EXPECT_TRUE(IsFenceDone(JobFence{0x100000001ull, 0}));
}

TEST_F(JobSystemTest, AForcedCountHoldsUntilResetThenTheLastRequestApplies)
{
    // Without the boot option requests apply at once.
    BootConfig::GetGlobalConfig().Set("background-job-worker-count", "1");
    JobSystem::CreateJobSystem();
    m_Started = true;
    const int maximum = JobSystem::GetJobQueueMaximumThreadCount();
    ASSERT_GE(maximum, 1);
    EXPECT_EQ(JobSystem::GetJobQueueWorkerThreadCount(), maximum);

    JobSystem::RequestSetJobQueueWorkerThreadCount(0);
    EXPECT_EQ(JobSystem::GetJobQueueWorkerThreadCount(), 0);
    JobSystem::ForceSetJobQueueWorkerThreadCount(1);
    JobSystem::RequestSetJobQueueWorkerThreadCount(0);
    JobSystem::RequestSetJobQueueWorkerThreadCount(maximum);
    EXPECT_EQ(JobSystem::GetJobQueueWorkerThreadCount(), 1);
    JobSystem::ResetJobQueueWorkerThreadCount();
    EXPECT_EQ(JobSystem::GetJobQueueWorkerThreadCount(), maximum);
}

TEST_F(JobSystemTest, AConfiguredCountIsForcedFromTheStart)
{
    StartJobSystem(2);
    JobSystem::RequestSetJobQueueWorkerThreadCount(1);
    EXPECT_EQ(JobSystem::GetJobQueueWorkerThreadCount(), 2);
    JobSystem::ResetJobQueueWorkerThreadCount();
    EXPECT_EQ(JobSystem::GetJobQueueWorkerThreadCount(), 1);
}

TEST_F(JobSystemTest, WithoutWorkersJobsRunInsideTheSchedulingCall)
{
    StartJobSystem(0);
    std::atomic<uint64_t> thread{0};
    JobFence fence;
    ScheduleJobInternal(
        fence, [](void* data) { static_cast<std::atomic<uint64_t>*>(data)->store(CurrentThread::GetID()); }, &thread);
    EXPECT_EQ(thread.load(), CurrentThread::GetID());
    EXPECT_TRUE(IsFenceDone(fence));
}

TEST_F(JobSystemTest, DependentJobsRunAfterTheirDependencies)
{
    StartJobSystem(3);
    struct Chain
    {
        std::atomic<int> step{0};
        std::atomic<bool> inOrder{true};
    } chain;
    struct Link
    {
        Chain* chain;
        int expected;
    };
    // A long job first, so that the dependents are scheduled while it still runs.
    Link links[4] = {{&chain, 0}, {&chain, 1}, {&chain, 2}, {&chain, 3}};
    JobFunc* step = [](void* data)
    {
        Link* link = static_cast<Link*>(data);
        if (link->expected == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (link->chain->step.exchange(link->expected + 1) != link->expected)
            link->chain->inOrder.store(false);
    };
    JobFence fences[4];
    ScheduleJobInternal(fences[0], step, &links[0]);
    for (int i = 1; i < 4; ++i)
        ScheduleJobDependsInternal(fences[i], step, &links[i], fences[i - 1]);
    CompleteFenceInternal(fences[3]);
    EXPECT_FALSE(JobQueue::IsHandleActive(fences[3]));
    EXPECT_EQ(chain.step.load(), 4);
    EXPECT_TRUE(chain.inOrder.load());
    SyncFences(fences, 3);
}

TEST_F(JobSystemTest, CombinedFencesWaitForEveryPart)
{
    StartJobSystem(3);
    const JobFence gate = CreateManualJobFence();
    std::atomic<int> counter{0};
    JobFence parts[3];
    for (JobFence& part : parts)
        ScheduleJobDependsInternal(part, &Increment, &counter, gate);
    JobFence combined;
    ScheduleJobMultipleDependsInternal(combined, nullptr, nullptr, parts, 3);
    std::atomic<int> after{0};
    JobFence followUp;
    ScheduleJobMultipleDependsInternal(followUp, &Increment, &after, parts, 3);
    Pause();
    EXPECT_FALSE(IsFenceDone(combined));
    EXPECT_EQ(after.load(), 0);

    JobFence opened = gate;
    EXPECT_TRUE(CompleteManualJobFence(opened));
    EXPECT_FALSE(JobQueue::IsHandleActive(opened));
    SyncFenceNoClear(combined);
    EXPECT_TRUE(JobQueue::IsHandleActive(combined));
    EXPECT_EQ(counter.load(), 3);
    SyncFencesNoWorkSteal(&followUp, 1);
    EXPECT_EQ(after.load(), 1);
    // Nothing to wait for.
    SyncFences(nullptr, 0);
}

TEST_F(JobSystemTest, WaitingOnAFenceRunsOtherJobs)
{
    // The only worker is held, so the waiting thread must run the awaited job's dependency itself.
    StartJobSystem(1);
    BlockingJob blocker;
    blocker.Schedule(nullptr, nullptr);
    struct Record
    {
        std::atomic<uint64_t> thread{0};
    } first, second;
    JobFunc* record = [](void* data) { static_cast<Record*>(data)->thread.store(CurrentThread::GetID()); };
    JobFence dependency, awaited;
    ScheduleJobInternal(dependency, record, &first);
    ScheduleJobDependsInternal(awaited, record, &second, dependency);
    CompleteFenceInternal(awaited);
    EXPECT_EQ(first.thread.load(), CurrentThread::GetID());
    EXPECT_EQ(second.thread.load(), CurrentThread::GetID());
    blocker.SetSleepInterval(0);
    blocker.Complete();
}

TEST_F(JobSystemTest, AFenceIsDoneWhenClearedAndAfterItsRecordWasReused)
{
    StartJobSystem(2);
    EXPECT_TRUE(IsFenceDone(JobFence()));

    JobFence old;
    std::atomic<int> counter{0};
    ScheduleJobInternal(old, &Increment, &counter);
    SyncFenceNoClear(old);
    ASSERT_TRUE(IsFenceDone(old));
    // Keep jobs pending, in rounds, until one of them reuses the old fence's record.
    const uint32_t index = static_cast<uint32_t>(old.handle);
    bool reused = false;
    for (int round = 0; round < 4 && !reused; ++round)
    {
        JobFence gate = CreateManualJobFence();
        std::vector<JobFence> pending;
        for (int i = 0; i < 4000 && !reused; ++i)
        {
            JobFence fence;
            ScheduleJobDependsInternal(fence, &Increment, &counter, gate);
            pending.push_back(fence);
            reused = static_cast<uint32_t>(fence.handle) == index;
        }
        if (reused)
        {
            EXPECT_NE(pending.back().handle, old.handle);
            EXPECT_TRUE(IsFenceDone(old));
            EXPECT_FALSE(IsFenceDone(pending.back()));
        }
        EXPECT_TRUE(CompleteManualJobFence(gate));
        SyncFences(pending.data(), static_cast<int>(pending.size()));
        EXPECT_TRUE(IsFenceDone(pending.back()));
    }
    EXPECT_TRUE(reused);
}

TEST_F(JobSystemTest, SchedulingIntoASetFenceFinishesItsJobFirst)
{
    StartJobSystem(2);
    std::atomic<int> counter{0};
    JobFence fence;
    ScheduleJobInternal(
        fence,
        [](void* data)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Increment(data);
        },
        &counter);
    ScheduleJobInternal(
        fence, [](void*) {}, nullptr);
    EXPECT_EQ(counter.load(), 1);
    CompleteFenceInternal(fence, kWorkStealModeNoSteal);
}

TEST_F(JobSystemTest, DifferentJobsConcurrent)
{
    StartJobSystem(3);
    JobFence fence;
    ScheduleDifferentJobsConcurrent(fence, nullptr, 0);
    EXPECT_FALSE(JobQueue::IsHandleActive(fence));

    std::atomic<int> runs[3] = {};
    const JobQueue::Job jobs[3] = {{&Increment, &runs[0]}, {&Increment, &runs[1]}, {&Increment, &runs[2]}};
    ScheduleDifferentJobsConcurrent(fence, jobs, 3);
    const JobFence scheduled = fence;
    // With no jobs the fence keeps its value.
    ScheduleDifferentJobsConcurrentDepends(fence, jobs, 0, JobFence());
    EXPECT_EQ(fence.handle, scheduled.handle);
    CompleteFenceInternal(fence);
    for (const std::atomic<int>& run : runs)
        EXPECT_EQ(run.load(), 1);

    const JobFence gate = CreateManualJobFence();
    ScheduleDifferentJobsConcurrentDepends(fence, jobs, 3, gate);
    Pause();
    EXPECT_EQ(runs[0].load(), 1);
    JobFence opened = gate;
    CompleteManualJobFence(opened);
    CompleteFenceInternal(fence);
    for (const std::atomic<int>& run : runs)
        EXPECT_EQ(run.load(), 2);
}

TEST_F(JobSystemTest, ParallelForRunsEveryIndexExactlyOnce)
{
    StartJobSystem(4);
    struct Case
    {
        unsigned count, batchSize;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {10, 4}, {10, 100}, {1000, 1}, {1000, 7}, {65536, 64}, {100000, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " indices, batch size " << c.batchSize);
        struct Data
        {
            std::vector<std::atomic<int>> runs;
            std::atomic<int> completions{0};
        } data{std::vector<std::atomic<int>>(c.count)};
        JobFence fence;
        ScheduleJobForEachInternal(
            fence, [](void* user, unsigned index) { static_cast<Data*>(user)->runs[index].fetch_add(1); }, &data,
            c.count, [](void* user) { static_cast<Data*>(user)->completions.fetch_add(1); }, kNormalJobPriority,
            c.batchSize);
        CompleteFenceInternal(fence);
        EXPECT_EQ(data.completions.load(), 1);
        for (unsigned i = 0; i < c.count; ++i)
            ASSERT_EQ(data.runs[i].load(), 1) << "index " << i;
    }
}

TEST_F(JobSystemTest, ParallelForAfterADependency)
{
    StartJobSystem(2);
    const JobFence gate = CreateManualJobFence();
    std::vector<std::atomic<int>> runs(50);
    JobFence fence;
    ScheduleJobForEachDependsInternal(
        fence, [](void* user, unsigned index) { (*static_cast<std::vector<std::atomic<int>>*>(user))[index]++; }, &runs,
        50, gate, nullptr, kNormalJobPriority, 5);
    Pause();
    EXPECT_EQ(runs[0].load(), 0);
    JobFence opened = gate;
    CompleteManualJobFence(opened);
    CompleteFenceInternal(fence);
    for (const std::atomic<int>& run : runs)
        EXPECT_EQ(run.load(), 1);
}

TEST_F(JobSystemTest, ManualFencesCompleteOnce)
{
    StartJobSystem(1);
    JobFence fence = CreateManualJobFence();
    const JobFence copy = fence;
    EXPECT_FALSE(IsFenceDone(fence));
    EXPECT_TRUE(CompleteManualJobFence(fence));
    EXPECT_FALSE(JobQueue::IsHandleActive(fence));
    EXPECT_TRUE(IsFenceDone(copy));

    LogCapture log;
    log.Expect(LogType_Error, "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed");
    JobFence again = copy;
    EXPECT_FALSE(CompleteManualJobFence(again));
    EXPECT_TRUE(JobQueue::IsHandleActive(again));
}

TEST_F(JobSystemTest, WorkStealingRangeOfAutomaticParticipantsCountsTheActiveWorkers)
{
    StartJobSystem(3);
    struct Case
    {
        uint32_t count, batchSize, participants;
    };
    // One per active worker and the scheduling thread, no more than there are blocks, at least 1.
    const Case cases[] = {{100, 1, 4}, {100, 50, 2}, {3, 1, 3}, {0, 1, 1}};
    for (const Case& c : cases)
    {
        BatchAllocator batch;
        WorkStealingAllocationData data;
        AllocateWorkStealingRange(batch, c.count, c.batchSize, data, -1);
        EXPECT_EQ(data.participantCount, c.participants) << c.count << " indices, batch size " << c.batchSize;
        void* block = batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitClear);
        free_alloc_internal(block, kMemTempJobAlloc, __FILE__, __LINE__);
    }
    JobSystem::ForceSetJobQueueWorkerThreadCount(0);
    BatchAllocator batch;
    WorkStealingAllocationData data;
    AllocateWorkStealingRange(batch, 100, 1, data, -1);
    EXPECT_EQ(data.participantCount, 1u);
    free_alloc_internal(batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitClear), kMemTempJobAlloc, __FILE__,
                        __LINE__);
}

TEST_F(JobSystemTest, JobCountsFollowTheMainQueuesActiveWorkers)
{
    StartJobSystem(3);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJob(1000, 1), 8);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(1000, 1), 3);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreadsPlusOne(1000, 1), 4);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreadsPlusOne(2, 1), 2);
    BlockRange ranges[16];
    EXPECT_EQ(ConfigureBlockRangesWithMinIndicesPerJob(ranges, 80, 1), 8);
    EXPECT_EQ(ranges[7].startIndex, 70u);

    JobSystem::ForceSetJobQueueWorkerThreadCount(0);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJob(1000, 1), 1);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(1000, 1), 1);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreadsPlusOne(1000, 1), 1);
}
