#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/MultiDependencyJob.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/Jobs/ThreadedJobBatch.h"

using jobtest::Increment;
using jobtest::Pause;
using jobtest::WaitUntil;

namespace
{
class JobBatchDispatcherTest : public jobtest::JobSystemTest
{
protected:
    void Start(bool batching, int workers = 3)
    {
        BootConfig::GetGlobalConfig().Set("job-batching", batching ? "1" : "0");
        StartJobSystem(workers);
        ASSERT_EQ(IsJobQueueBatchingEnabled(), batching);
    }

    // Adds `count` counting jobs, each into its own fence.
    void AddJobs(JobBatchDispatcher& dispatcher, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Fences.emplace_back();
            dispatcher.ScheduleJobDependsInternal(m_Fences.back(), &Increment, &m_Counter, JobFence());
        }
    }

    bool EventuallyDone(size_t job)
    {
        return WaitUntil([&] { return IsFenceDone(m_Fences[job]); });
    }

    std::atomic<int> m_Counter{0};
    std::vector<JobFence> m_Fences;
};

struct IndexedWork
{
    std::vector<std::atomic<int>> runs;
    std::atomic<int> prepared{0};
    std::atomic<int> completed{0};

    static void Run(void* data, unsigned index) { static_cast<IndexedWork*>(data)->runs[index].fetch_add(1); }
    static void Prepare(void* data) { static_cast<IndexedWork*>(data)->prepared.fetch_add(1); }
    static void Complete(void* data) { static_cast<IndexedWork*>(data)->completed.fetch_add(1); }
};
} // namespace

TEST_F(JobBatchDispatcherTest, WithoutBatchingEveryJobIsScheduledWhenAdded)
{
    Start(false);
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    AddJobs(dispatcher, 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(EventuallyDone(i)) << "job " << i;
    EXPECT_EQ(m_Counter.load(), 3);
}

TEST_F(JobBatchDispatcherTest, WithBatchingANeverKickingDispatcherRunsTheLastJobOnlyOnKick)
{
    Start(true);
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    AddJobs(dispatcher, 4);
    // Each added job started the one before it.
    EXPECT_TRUE(EventuallyDone(2));
    Pause();
    EXPECT_FALSE(IsFenceDone(m_Fences[3]));
    EXPECT_EQ(m_Counter.load(), 3);

    dispatcher.KickJobs();
    EXPECT_TRUE(EventuallyDone(3));
    EXPECT_EQ(m_Counter.load(), 4);
}

TEST_F(JobBatchDispatcherTest, WithBatchingTheThresholdKicksAutomatically)
{
    Start(true);
    JobBatchDispatcher dispatcher(kNormalJobPriority, 4);
    AddJobs(dispatcher, 3);
    EXPECT_TRUE(EventuallyDone(1));
    Pause();
    EXPECT_FALSE(IsFenceDone(m_Fences[2]));
    AddJobs(dispatcher, 1);
    EXPECT_TRUE(EventuallyDone(3));
    EXPECT_EQ(m_Counter.load(), 4);
}

TEST_F(JobBatchDispatcherTest, TheDefaultThresholdIsTheActiveWorkerCount)
{
    Start(true, 3);
    JobBatchDispatcher dispatcher;
    AddJobs(dispatcher, 2);
    Pause();
    EXPECT_FALSE(IsFenceDone(m_Fences[1]));
    AddJobs(dispatcher, 1);
    EXPECT_TRUE(EventuallyDone(2));
}

TEST_F(JobBatchDispatcherTest, DestructionKicksAPendingBatch)
{
    Start(true);
    {
        JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
        AddJobs(dispatcher, 2);
    }
    EXPECT_TRUE(EventuallyDone(1));
    EXPECT_EQ(m_Counter.load(), 2);
}

TEST_F(JobBatchDispatcherTest, AddingIntoASetFenceFinishesItsJobFirst)
{
    Start(true);
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    JobFence fence;
    dispatcher.ScheduleJobDependsInternal(fence, &Increment, &m_Counter, JobFence());
    // The first job is only prepared; waiting for it schedules and runs it.
    dispatcher.ScheduleJobDependsInternal(fence, &Increment, &m_Counter, JobFence());
    EXPECT_EQ(m_Counter.load(), 1);
    dispatcher.KickJobs();
    CompleteFenceInternal(fence);
    EXPECT_EQ(m_Counter.load(), 2);
}

TEST_F(JobBatchDispatcherTest, IndexedJobsRunEveryIndexOnceWithAndWithoutBatching)
{
    for (bool batching : {false, true})
    {
        BootConfig::GetGlobalConfig().Set("job-batching", batching ? "1" : "0");
        if (!m_Started)
            StartJobSystem(3);
        struct Case
        {
            unsigned count, batchSize;
        };
        const Case cases[] = {{0, 1}, {1, 1}, {10, 4}, {1000, 16}, {5000, 1}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << "batching " << batching << ", " << c.count << " indices, batch size " << c.batchSize);
            IndexedWork work{std::vector<std::atomic<int>>(c.count)};
            const JobsCallbackFunctions callbacks = {&IndexedWork::Run, &IndexedWork::Prepare, &IndexedWork::Complete};
            JobFence fence;
            JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
            dispatcher.ScheduleJobForEachInternal(fence, &IndexedWork::Run, &work, c.count, &IndexedWork::Complete,
                                                  &callbacks, JobFence(), c.batchSize);
            dispatcher.KickJobs();
            CompleteFenceInternal(fence);
            EXPECT_EQ(work.completed.load(), 1);
            // A batched indexed job gets no prepare function.
            EXPECT_EQ(work.prepared.load() > 0, !batching);
            for (unsigned i = 0; i < c.count; ++i)
                ASSERT_EQ(work.runs[i].load(), 1) << "index " << i;
        }
    }
}

TEST_F(JobBatchDispatcherTest, PerThreadDispatchersAreKickedTogether)
{
    Start(true);
    JobBatchDispatcher* mine = GetScriptingJobBatchScheduler();
    EXPECT_EQ(GetScriptingJobBatchScheduler(), mine);
    JobFence fromThread;
    std::thread thread(
        [&]
        {
            JobBatchDispatcher* theirs = GetScriptingJobBatchScheduler();
            EXPECT_NE(theirs, mine);
            theirs->ScheduleJobDependsInternal(fromThread, &Increment, &m_Counter, JobFence());
        });
    thread.join();
    m_Fences.emplace_back();
    mine->ScheduleJobDependsInternal(m_Fences.back(), &Increment, &m_Counter, JobFence());
    Pause();
    EXPECT_FALSE(IsFenceDone(fromThread));
    EXPECT_FALSE(IsFenceDone(m_Fences.back()));

    ScheduleBatchedJobsForAllDispatchers();
    EXPECT_TRUE(WaitUntil([&] { return IsFenceDone(fromThread) && IsFenceDone(m_Fences.back()); }));
    EXPECT_EQ(m_Counter.load(), 2);
}

namespace
{
// A deferred schedule request: adds one counting job and notes its turn.
struct Request
{
    std::atomic<int>* counter;
    std::vector<int>* order;
    int number;
    JobFence fence;

    static void Schedule(JobBatchDispatcher& dispatcher, void* data)
    {
        Request* request = static_cast<Request*>(data);
        request->order->push_back(request->number);
        dispatcher.ScheduleJobDependsInternal(request->fence, &Increment, request->counter, JobFence());
    }
};
} // namespace

TEST_F(JobBatchDispatcherTest, DeferredRequestsWaitForTheirBatch)
{
    Start(false);
    std::vector<int> order;
    Request requests[3] = {{&m_Counter, &order, 0, {}}, {&m_Counter, &order, 1, {}}, {&m_Counter, &order, 2, {}}};

    // Without a scope a request runs at once.
    ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &requests[0]);
    EXPECT_EQ(order, (std::vector<int>{0}));
    CompleteFenceInternal(requests[0].fence);

    ThreadedJobBatch::JobBatch batch(kMemTempJobAlloc);
    {
        ThreadedJobBatch::JobBatchScope scope(batch);
        ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &requests[1]);
        ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &requests[2]);
    }
    EXPECT_EQ(order, (std::vector<int>{0}));
    batch.KickJobs();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    CompleteFenceInternal(requests[1].fence);
    CompleteFenceInternal(requests[2].fence);
    EXPECT_EQ(m_Counter.load(), 3);

    // The spent nodes serve the next round; Transfer replays into the caller's dispatcher.
    {
        ThreadedJobBatch::JobBatchScope scope(batch);
        ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &requests[1]);
    }
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    batch.Transfer(dispatcher);
    dispatcher.KickJobs();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 1}));
    CompleteFenceInternal(requests[1].fence);
    EXPECT_EQ(m_Counter.load(), 4);
}

TEST_F(JobBatchDispatcherTest, ScopesNestAndOtherThreadsDeferIntoTheirOwnScope)
{
    Start(false);
    std::vector<int> order;
    Request requests[3] = {{&m_Counter, &order, 0, {}}, {&m_Counter, &order, 1, {}}, {&m_Counter, &order, 2, {}}};
    ThreadedJobBatch::JobBatch outer(kMemTempJobAlloc);
    ThreadedJobBatch::JobBatch inner(kMemTempJobAlloc);
    {
        ThreadedJobBatch::JobBatchScope outerScope(outer);
        {
            ThreadedJobBatch::JobBatchScope innerScope(inner);
            ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &requests[0]);
        }
        ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &requests[1]);
        // Another thread has no scope of its own yet: it defers into the outer batch through one.
        std::thread thread(
            [&]
            {
                ThreadedJobBatch::JobBatchScope scope(outer);
                ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &requests[2]);
            });
        thread.join();
    }
    EXPECT_TRUE(order.empty());
    outer.KickJobs();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    inner.KickJobs();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    for (Request& request : requests)
        CompleteFenceInternal(request.fence);
    EXPECT_EQ(m_Counter.load(), 3);
}

TEST_F(JobBatchDispatcherTest, ABatchDroppedWithPendingRequestsRunsNone)
{
    Start(false);
    std::vector<int> order;
    Request request{&m_Counter, &order, 0, {}};
    {
        ThreadedJobBatch::JobBatch batch(kMemTempJobAlloc);
        ThreadedJobBatch::JobBatchScope scope(batch);
        ThreadedJobBatch::JobBatch::DeferScheduleJobsInternal(&Request::Schedule, &request);
    }
    EXPECT_TRUE(order.empty());
}

TEST_F(JobBatchDispatcherTest, MultiDependencyOfCopiesOfOneFenceSchedulesNothing)
{
    Start(false);
    const JobFence gate = CreateManualJobFence();
    const int pending = GetJobQueue()->GetPendingJobs();
    const JobFence copies[3] = {gate, gate, gate};
    JobFence fence;
    ScheduleMultiDependencyJob(fence, copies, 3, kMemTempJobAlloc);
    EXPECT_EQ(fence.handle, gate.handle);
    EXPECT_EQ(fence.manual, gate.manual);
    EXPECT_EQ(GetJobQueue()->GetPendingJobs(), pending);

    ScheduleMultiDependencyJob(fence, copies, 0, kMemTempJobAlloc);
    EXPECT_FALSE(JobQueue::IsHandleActive(fence));

    JobFence opened = gate;
    CompleteManualJobFence(opened);
}

TEST_F(JobBatchDispatcherTest, MultiDependencyOfDifferentFencesWaitsForAll)
{
    Start(true);
    const JobFence gates[2] = {CreateManualJobFence(), CreateManualJobFence()};
    JobFence combined;
    ScheduleMultiDependencyJob(combined, gates, 2, kMemTempJobAlloc);
    ASSERT_TRUE(JobQueue::IsHandleActive(combined));
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    JobFence after;
    ScheduleMultiDependencyJobInternal(after, dispatcher, &Increment, &m_Counter, gates, 2, kMemTempJobAlloc);
    // Copies of one fence: the job goes through the dispatcher, after that fence.
    const JobFence same[2] = {gates[0], gates[0]};
    JobFence afterFirst;
    ScheduleMultiDependencyJobInternal(afterFirst, dispatcher, &Increment, &m_Counter, same, 2, kMemTempJobAlloc);
    dispatcher.KickJobs();

    JobFence first = gates[0];
    CompleteManualJobFence(first);
    EXPECT_TRUE(WaitUntil([&] { return IsFenceDone(afterFirst); }));
    Pause();
    EXPECT_FALSE(IsFenceDone(combined));
    EXPECT_FALSE(IsFenceDone(after));
    EXPECT_EQ(m_Counter.load(), 1);

    JobFence second = gates[1];
    CompleteManualJobFence(second);
    SyncFenceNoClear(combined);
    CompleteFenceInternal(after);
    EXPECT_EQ(m_Counter.load(), 2);

    // Without a function the combined fence itself is returned.
    JobFence noJob;
    ScheduleMultiDependencyJobInternal(noJob, dispatcher, nullptr, nullptr, same, 2, kMemTempJobAlloc);
    EXPECT_EQ(noJob.handle, gates[0].handle);
}
