#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

using jobtest::Increment;
using jobtest::Pause;
using jobtest::WaitUntil;

TEST(JobQueueWorkerCount, AutomaticCountsAndTheCaps)
{
    struct Case
    {
        int requested, processors;
        bool batching;
        int workers;
    };
    const Case cases[] = {
        {-1, 1, true, 1},    {-1, 2, true, 1},     {-1, 3, true, 2},  {-1, 8, true, 7},
        {200, 8, true, 112}, {200, 8, false, 128}, {0, 8, true, 0},   {112, 8, true, 112},
        {113, 8, true, 112}, {128, 8, false, 128}, {-5, 8, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateJobQueueWorkerCount(c.requested, c.processors, c.batching), c.workers)
            << c.requested << " on " << c.processors << " processors, batching " << c.batching;
}

TEST(JobQueueWorkerCount, TheCoreStartsAtMost63Workers)
{
    jobtest::Watchdog watchdog;
    CreateJobQueue("Job", "Worker", 200, true);
    ASSERT_TRUE(JobQueueCreated());
    EXPECT_EQ(GetJobQueue()->GetMaximumThreadCount(), 63);
    GetJobQueue()->Shutdown(JobQueue::kShutdownWaitForJobs);
    DestroyJobQueue();
    EXPECT_FALSE(JobQueueCreated());
    EXPECT_EQ(GetJobQueue(), nullptr);
}

namespace
{
class JobQueueTest : public testing::Test
{
protected:
    static constexpr int kWorkers = 3;

    jobtest::Watchdog m_Watchdog;
    LogCapture m_Log;
    JobQueue m_Queue{kWorkers,
                     65536,
                     0,
                     JobQueue::kJobQueueFlagsNone,
                     "Test",
                     "Worker",
                     kNormalPriority,
                     JobQueue::kAnyThreadAffinity};
};

void CountIndex(void* counts, unsigned index)
{
    (*static_cast<std::vector<std::atomic<int>>*>(counts))[index].fetch_add(1);
}
} // namespace

TEST_F(JobQueueTest, WaitingOnAClearedIdReturnsAtOnce)
{
    const JobGroupID cleared;
    EXPECT_FALSE(JobQueue::IsHandleActive(cleared));
    m_Queue.WaitForJobGroupID(cleared, JobQueue::kWaitWithoutWorkSteal);
    EXPECT_TRUE(m_Queue.HasJobGroupIDCompleted(cleared));
}

TEST_F(JobQueueTest, CompleteAllJobsWaitsForEveryJob)
{
    std::atomic<int> counter{0};
    const JobGroupID gate = m_Queue.CreateManualJobFenceGroup();
    for (int i = 0; i < 50; ++i)
        m_Queue.ScheduleJob(&Increment, &counter, i % 2 == 0 ? gate : JobGroupID());
    ASSERT_TRUE(m_Queue.CompleteManualJobFenceGroup(gate));
    m_Queue.CompleteAllJobs();
    EXPECT_EQ(counter.load(), 50);
    EXPECT_EQ(m_Queue.GetPendingJobs(), 0);
}

TEST_F(JobQueueTest, ScheduleGroupsWithNothingCreatedSchedulesNothing)
{
    m_Queue.ScheduleGroups(nullptr, nullptr);
    EXPECT_FALSE(m_Queue.DidScheduleJobs());
    EXPECT_EQ(m_Queue.GetPendingJobs(), 0);
}

TEST_F(JobQueueTest, BatchJobsRunOnlyOnceTheGroupsAreScheduled)
{
    std::atomic<int> counter{0};
    std::vector<std::atomic<int>> indices(10);
    JobGroup* groups[3];
    for (JobGroup*& group : groups)
        group = m_Queue.CreateJobBatch(&Increment, &counter, JobGroupID(), nullptr);
    JobGroup* forEach =
        m_Queue.CreateForEachJobBatch(&CountIndex, &indices, 10, nullptr, JobGroupID(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_Queue.DidScheduleJobs());
    Pause();
    EXPECT_EQ(counter.load(), 0);
    EXPECT_FALSE(m_Queue.HasJobGroupIDCompleted(m_Queue.GetJobGroupID(groups[0])));

    m_Queue.ScheduleGroups(groups[0], forEach);
    const JobGroupID last = m_Queue.GetJobGroupID(forEach);
    ASSERT_TRUE(WaitUntil([&] { return counter.load() == 3 && m_Queue.HasJobGroupIDCompleted(last); }));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(indices[i].load(), 1) << "index " << i;
    // Everything is scheduled already: a second call adds no job.
    m_Queue.ScheduleGroups(nullptr, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return m_Queue.GetPendingJobs() == 0; }));
}

TEST_F(JobQueueTest, ABatchJobAfterAGroupRunsAfterThatGroupsJob)
{
    struct Recorder
    {
        std::mutex mutex;
        std::vector<int> order;
    } recorder;
    struct Step
    {
        Recorder* recorder;
        int number;
    };
    Step steps[4];
    JobGroup* previous = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        steps[i] = {&recorder, i};
        previous = m_Queue.CreateJobBatch(
            [](void* data)
            {
                Step* step = static_cast<Step*>(data);
                std::lock_guard<std::mutex> lock(step->recorder->mutex);
                step->recorder->order.push_back(step->number);
            },
            &steps[i], JobGroupID(), previous);
    }
    m_Queue.ScheduleGroups(nullptr, nullptr);
    m_Queue.WaitForJobGroupID(m_Queue.GetJobGroupID(previous), JobQueue::kWorkStealJobs);
    EXPECT_EQ(recorder.order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(JobQueueTest, ConcurrentDependsRunsEachFunctionExactlyOnce)
{
    // Up to 128 functions live inside the job's record, more in a block of their own.
    for (int count : {1, 5, 128, 129, 200})
    {
        SCOPED_TRACE(testing::Message() << count << " jobs");
        std::vector<std::atomic<int>> runs(count);
        std::vector<JobQueue::Job> jobs(count);
        for (int i = 0; i < count; ++i)
            jobs[i] = {&Increment, &runs[i]};
        const JobGroupID id = m_Queue.ScheduleJobsConcurrentDepends(jobs.data(), count, JobGroupID());
        m_Queue.WaitForJobGroupID(id, JobQueue::kWorkStealJobs);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "job " << i;
    }
}

TEST_F(JobQueueTest, ManualFenceHoldsItsDependentsUntilCompleted)
{
    const JobGroupID fence = m_Queue.CreateManualJobFenceGroup();
    EXPECT_EQ(fence.manual, 1u);
    std::atomic<int> counter{0};
    const JobGroupID dependent = m_Queue.ScheduleJob(&Increment, &counter, fence);
    Pause();
    EXPECT_EQ(counter.load(), 0);
    EXPECT_FALSE(m_Queue.HasJobGroupIDCompleted(fence));

    EXPECT_TRUE(m_Queue.CompleteManualJobFenceGroup(fence));
    m_Queue.WaitForJobGroupID(dependent, JobQueue::kWorkStealJobs);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_TRUE(m_Queue.HasJobGroupIDCompleted(fence));
}

TEST_F(JobQueueTest, ManualFenceMisuseIsLoggedAndFails)
{
    const JobGroupID fence = m_Queue.CreateManualJobFenceGroup();
    ASSERT_TRUE(m_Queue.CompleteManualJobFenceGroup(fence));
    const JobGroupID plain = m_Queue.ScheduleJob([](void*) {}, nullptr, JobGroupID());
    {
        LogCapture log;
        jobtest::SourceRecorder sources;
        log.Expect(LogType_Error, "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already "
                                  "completed");
        log.Expect(LogType_Error, "JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence");
        EXPECT_FALSE(m_Queue.CompleteManualJobFenceGroup(fence));
        EXPECT_FALSE(m_Queue.CompleteManualJobFenceGroup(plain));
        // A cleared fence is no misuse: nothing is logged.
        EXPECT_FALSE(m_Queue.CompleteManualJobFenceGroup(JobGroupID()));
        EXPECT_EQ(log.Texts(LogType_Error),
                  (std::vector<std::string>{
                      "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed\n",
                      "JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence\n"}));
        EXPECT_EQ(sources.Files(), (std::vector<std::string>(2, "./Runtime/Jobs/Internal/JobQueue.cpp")));
    }
    m_Queue.WaitForJobGroupID(plain, JobQueue::kWorkStealJobs);
}

TEST_F(JobQueueTest, ThePriorityOfOneWorkerIsSetByItsThreadId)
{
    std::atomic<uint64_t> worker{0};
    const JobGroupID id = m_Queue.ScheduleJob(
        [](void* data) { static_cast<std::atomic<uint64_t>*>(data)->store(CurrentThread::GetID()); }, &worker,
        JobGroupID());
    m_Queue.WaitForJobGroupID(id, JobQueue::kWaitWithoutWorkSteal);
    ASSERT_NE(worker.load(), 0u);

    m_Queue.SetThreadPriority(worker.load(), kBelowNormalPriority);
    // The main thread may have run the job itself: then no worker changes.
    const bool ranOnWorker = worker.load() != CurrentThread::GetID();
    for (int i = 0; i < m_Queue.GetMaximumThreadCount(); ++i)
    {
        const Thread* thread = m_Queue.GetThread(i);
        const bool chosen = ranOnWorker && thread->GetThreadId() == worker.load();
        EXPECT_EQ(thread->GetPriority(), chosen ? kBelowNormalPriority : kNormalPriority) << "worker " << i;
    }
}

TEST_F(JobQueueTest, ANegativeWorkerCountIsRefused)
{
    m_Queue.SetWorkerThreadCount(1);
    EXPECT_EQ(m_Queue.GetWorkerThreadCount(), 1);
    LogCapture log;
    log.Expect(LogType_Error, "JobQueue::SetWorkerThreadCount was called with the negative count -3");
    m_Queue.SetWorkerThreadCount(-3);
    EXPECT_EQ(m_Queue.GetWorkerThreadCount(), 1);
    m_Queue.SetWorkerThreadCount(100);
    EXPECT_EQ(m_Queue.GetWorkerThreadCount(), kWorkers);
}

TEST_F(JobQueueTest, ShutdownRunsTheCallbacksOnceInOrder)
{
    static std::vector<int> s_Calls;
    s_Calls.clear();
    JobQueueShutdownCallback first([] { s_Calls.push_back(1); });
    JobQueueShutdownCallback second([] { s_Calls.push_back(2); });
    std::atomic<int> counter{0};
    m_Queue.ScheduleJob(&Increment, &counter, JobGroupID());

    m_Queue.Shutdown(JobQueue::kShutdownWaitForJobsStealing);
    EXPECT_EQ(s_Calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(counter.load(), 1);
    m_Queue.Shutdown(JobQueue::kShutdownWaitForJobsStealing);
    EXPECT_EQ(s_Calls.size(), 2u);
}

TEST(ThreadJobIndex, EachThreadHoldsItsOwnIndexWithItsKind)
{
    EXPECT_EQ(ThreadJobIndex::GetActiveJobIndex(), 0u);
    ThreadJobIndex::AllocActiveJobIndex(ThreadJobIndex::kManagedJobBit);
    const uint32_t mine = ThreadJobIndex::GetActiveJobIndex();
    EXPECT_EQ(mine & 0x70000000u, ThreadJobIndex::kActiveBit | ThreadJobIndex::kManagedJobBit);
    EXPECT_LT(mine & 0x0FFFFFFFu, 128u);

    uint32_t other = 0;
    std::thread thread(
        [&]
        {
            ThreadJobIndex::AllocActiveJobIndex(ThreadJobIndex::kCompiledJobBit);
            other = ThreadJobIndex::GetActiveJobIndex();
            ThreadJobIndex::FreeActiveJobIndex();
            EXPECT_EQ(ThreadJobIndex::GetActiveJobIndex(), 0u);
        });
    thread.join();
    EXPECT_EQ(other & 0x70000000u, ThreadJobIndex::kActiveBit | ThreadJobIndex::kCompiledJobBit);
    EXPECT_NE(other & 0x0FFFFFFFu, mine & 0x0FFFFFFFu);
    EXPECT_EQ(ThreadJobIndex::GetActiveJobIndex(), mine);
    ThreadJobIndex::FreeActiveJobIndex();
    EXPECT_EQ(ThreadJobIndex::GetActiveJobIndex(), 0u);

    // All 128 indices can be held at once, and come back.
    std::vector<std::thread> holders;
    std::atomic<int> held{0};
    std::atomic<bool> release{false};
    for (int i = 0; i < 128; ++i)
        holders.emplace_back(
            [&]
            {
                ThreadJobIndex::AllocActiveJobIndex(ThreadJobIndex::kManagedJobBit);
                held.fetch_add(1);
                while (!release.load())
                    std::this_thread::yield();
                ThreadJobIndex::FreeActiveJobIndex();
            });
    EXPECT_TRUE(WaitUntil([&] { return held.load() == 128; }));
    release.store(true);
    for (std::thread& holder : holders)
        holder.join();
}
