#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/BlockingJob.h"
#include "Runtime/Jobs/PriorityMutableBackgroundJob.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

using jobtest::Increment;
using jobtest::JobSystemTest;
using jobtest::Pause;
using jobtest::WaitUntil;

namespace
{
// Main-thread jobs that record their number.
struct Journal
{
    std::mutex mutex;
    std::vector<int> entries;
    void Add(int entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
};

struct Entry
{
    Journal* journal;
    int number;
};

void Write(void* data)
{
    const Entry* entry = static_cast<Entry*>(data);
    entry->journal->Add(entry->number);
}

void StoreThreadId(void* data)
{
    static_cast<std::atomic<uint64_t>*>(data)->store(CurrentThread::GetID());
}

// The background worker that the calling thread is, or null.
const Thread* CurrentBackgroundWorker()
{
    JobQueue& queue = GetBackgroundJobQueue()->GetJobQueue();
    for (int i = 0; i < queue.GetMaximumThreadCount(); ++i)
    {
        if (queue.GetThread(i)->GetThreadId() == CurrentThread::GetID())
            return queue.GetThread(i);
    }
    return nullptr;
}
} // namespace

TEST_F(JobSystemTest, MainThreadJobsRunInPostingOrder)
{
    StartJobSystem(1, 1);
    BackgroundJobQueue& queue = *GetBackgroundJobQueue();
    Journal journal;
    Entry entries[3] = {{&journal, 1}, {&journal, 2}, {&journal, 3}};
    for (Entry& entry : entries)
        queue.ScheduleMainThreadJobInternal(&Write, &entry);
    EXPECT_TRUE(journal.entries.empty());
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(journal.entries, (std::vector<int>{1, 2, 3}));
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(journal.entries.size(), 3u);

    // The nodes are recycled: a second round runs the same way.
    for (Entry& entry : entries)
        queue.ScheduleMainThreadJobInternal(&Write, &entry);
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(journal.entries, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(JobSystemTest, AMainThreadJobPostedByAMainThreadJobRunsInTheSameCall)
{
    StartJobSystem(1, 1);
    struct Poster
    {
        Journal journal;
        Entry second{&journal, 2};
    } poster;
    GetBackgroundJobQueue()->ScheduleMainThreadJobInternal(
        [](void* data)
        {
            Poster* poster = static_cast<Poster*>(data);
            poster->journal.Add(1);
            GetBackgroundJobQueue()->ScheduleMainThreadJobInternal(&Write, &poster->second);
        },
        &poster);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(poster.journal.entries, (std::vector<int>{1, 2}));
}

TEST_F(JobSystemTest, MainThreadJobsFromOtherThreadsKeepEachThreadsOrder)
{
    StartJobSystem(1, 1);
    constexpr int kThreads = 4;
    constexpr int kJobsPerThread = 500;
    Journal journal;
    std::vector<Entry> entries;
    entries.reserve(kThreads * kJobsPerThread);
    for (int i = 0; i < kThreads * kJobsPerThread; ++i)
        entries.push_back({&journal, i});

    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kJobsPerThread; ++i)
                    GetBackgroundJobQueue()->ScheduleMainThreadJobInternal(&Write, &entries[t * kJobsPerThread + i]);
                finished.fetch_add(1);
            });
    // The main thread runs jobs while the others post.
    while (finished.load() < kThreads)
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    for (std::thread& poster : posters)
        poster.join();
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();

    ASSERT_EQ(journal.entries.size(), static_cast<size_t>(kThreads * kJobsPerThread));
    std::vector<int> last(kThreads, -1);
    for (int entry : journal.entries)
    {
        const int thread = entry / kJobsPerThread;
        EXPECT_GT(entry, last[thread]);
        last[thread] = entry;
    }
}

TEST_F(JobSystemTest, QueuedMainThreadJobsAreDroppedWithTheQueue)
{
    StartJobSystem(1, 1);
    std::atomic<int> counter{0};
    GetBackgroundJobQueue()->ScheduleMainThreadJobInternal(&Increment, &counter);
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    m_Started = false;
    EXPECT_EQ(counter.load(), 0);
}

TEST_F(JobSystemTest, BackgroundJobsRunOnTheBackgroundWorkers)
{
    StartJobSystem(1, 2);
    BackgroundJobQueue& queue = *GetBackgroundJobQueue();
    EXPECT_FALSE(queue.DidScheduleJobs());
    EXPECT_EQ(queue.GetWorkerThreadCount(), 2);
    EXPECT_EQ(queue.GetReadyWorkerThreadsCount(), 2);

    std::atomic<uint64_t> thread{0};
    const BackgroundJobQueue::JobFence gate = queue.GetJobQueue().CreateManualJobFenceGroup();
    const BackgroundJobQueue::JobFence fence = queue.ScheduleJobInternal(&StoreThreadId, &thread, gate);
    EXPECT_TRUE(queue.DidScheduleJobs());
    Pause();
    EXPECT_FALSE(queue.IsFenceCompleted(fence));
    EXPECT_TRUE(queue.GetJobQueue().CompleteManualJobFenceGroup(gate));
    ASSERT_TRUE(WaitUntil([&] { return queue.IsFenceCompleted(fence); }));
    EXPECT_NE(thread.load(), CurrentThread::GetID());
    EXPECT_TRUE(queue.IsFenceCompleted(BackgroundJobQueue::JobFence()));
}

TEST_F(JobSystemTest, WithoutBackgroundWorkersAJobRunsInsideTheSchedulingCall)
{
    StartJobSystem(1, 0);
    BackgroundJobQueue& queue = *GetBackgroundJobQueue();
    EXPECT_EQ(queue.GetMaximumThreadCount(), 0);
    std::atomic<uint64_t> thread{0};
    const BackgroundJobQueue::JobFence fence = queue.ScheduleJobInternal(&StoreThreadId, &thread, {});
    EXPECT_EQ(thread.load(), CurrentThread::GetID());
    EXPECT_TRUE(queue.IsFenceCompleted(fence));
}

TEST_F(JobSystemTest, ANegativeBackgroundWorkerCountUsesTheDefault)
{
    LogCapture log;
    StartJobSystem(1, -3);
    EXPECT_EQ(GetBackgroundJobQueue()->GetMaximumThreadCount(), 16);
    EXPECT_EQ(log.Texts(LogType_Log).back(),
              "BackgroundJobQueue: Invalid background-job-worker-count value -3 must not be negative, using 16\n");
}

TEST_F(JobSystemTest, APriorityMutableJobsPriorityAppliesAtStartAndIsResetAtEnd)
{
    StartJobSystem(1, 1);
    struct Observed
    {
        std::atomic<bool> started{false};
        std::atomic<bool> raised{false};
        ThreadPriority atStart = kHighestPriority;
        ThreadPriority afterChange = kHighestPriority;
        const Thread* worker = nullptr;
    } observed;
    PriorityMutableBackgroundJob job(
        [](void* data)
        {
            Observed* observed = static_cast<Observed*>(data);
            observed->worker = CurrentBackgroundWorker();
            if (observed->worker == nullptr)
                return;
            observed->atStart = observed->worker->GetPriority();
            observed->started.store(true);
            WaitUntil([&] { return observed->raised.load(); });
            observed->afterChange = observed->worker->GetPriority();
        },
        &observed);

    // Requested before the job starts: applied when it does.
    job.SetThreadPriority(kBelowNormalPriority);
    const BackgroundJobQueue::JobFence fence = GetBackgroundJobQueue()->SchedulePriorityMutableJob(job, {});
    ASSERT_TRUE(WaitUntil([&] { return observed.started.load(); }));
    // Changed while it runs: applied at once.
    job.SetThreadPriority(kNormalPriority);
    observed.raised.store(true);
    GetBackgroundJobQueue()->GetJobQueue().WaitForJobGroupID(fence, JobQueue::kWaitWithoutWorkSteal);

    ASSERT_NE(observed.worker, nullptr);
    EXPECT_EQ(observed.atStart, kBelowNormalPriority);
    EXPECT_EQ(observed.afterChange, kNormalPriority);
    EXPECT_EQ(observed.worker->GetPriority(), kLowestPriority);
}

TEST_F(JobSystemTest, APriorityMutableJobWithoutAPriorityLeavesTheWorkerAlone)
{
    StartJobSystem(1, 1);
    std::atomic<int> counter{0};
    PriorityMutableBackgroundJob job(&Increment, &counter);
    const BackgroundJobQueue::JobFence fence = GetBackgroundJobQueue()->SchedulePriorityMutableJob(job, {});
    GetBackgroundJobQueue()->GetJobQueue().WaitForJobGroupID(fence, JobQueue::kWorkStealJobs);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_EQ(GetBackgroundJobQueue()->GetJobQueue().GetThread(0)->GetPriority(), kLowestPriority);
}

TEST_F(JobSystemTest, ABlockingJobHoldsItsWorkerUntilReleased)
{
    StartJobSystem(1, 1);
    JobQueue& queue = GetBackgroundJobQueue()->GetJobQueue();
    std::atomic<int> released{0};
    BlockingJob blocker;
    const JobFence held = blocker.Schedule(queue, &Increment, &released);
    EXPECT_TRUE(JobQueue::IsHandleActive(held));
    EXPECT_FALSE(queue.HasJobGroupIDCompleted(held));

    // The only worker is busy: a job queued meanwhile waits.
    std::atomic<int> other{0};
    const JobFence waiting = queue.ScheduleJob(&Increment, &other, JobFence());
    Pause();
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(released.load(), 0);

    blocker.SetSleepInterval(0);
    blocker.Complete();
    EXPECT_EQ(released.load(), 1);
    EXPECT_TRUE(queue.HasJobGroupIDCompleted(held));
    EXPECT_TRUE(WaitUntil([&] { return queue.HasJobGroupIDCompleted(waiting); }));
    EXPECT_EQ(other.load(), 1);
    // Completing again does nothing.
    blocker.Complete();
}

TEST_F(JobSystemTest, ABlockingJobNeedsAWorker)
{
    StartJobSystem(0, 1);
    LogCapture log;
    log.Expect(LogType_Error, "BlockingJob::Schedule needs a job queue with an active worker");
    std::atomic<int> counter{0};
    BlockingJob blocker;
    EXPECT_FALSE(JobQueue::IsHandleActive(blocker.Schedule(&Increment, &counter)));
    EXPECT_EQ(counter.load(), 0);
    blocker.Complete();
}
