#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Tests/UjobTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"

namespace
{
using std::chrono::milliseconds;

// Schedules a blocker and returns once a worker runs it.
ujob_handle_t OccupyWorker(ujob_control_t* control, Blocker& blocker)
{
    const ujob_handle_t job = ujob_schedule_single(control, &Block, &blocker, nullptr, 0);
    EXPECT_TRUE(Eventually([&] { return blocker.started.load(); }));
    return job;
}

TEST(UjobWorkers, HundredRequestedGiveSixtyThreeWorkersAndSeventyTwoLanes)
{
    WithDeadline(
        []
        {
            ScopedUjob core(100);
            EXPECT_EQ(ujob_get_worker_thread_count_max(core), 63);
            EXPECT_EQ(ujob_get_worker_thread_count(core), 63);
            EXPECT_EQ(core.control->laneCount, 72);
            EXPECT_EQ(core.control->idleLanes.load() & 1, 0u);
            EXPECT_STREQ(ujob_get_thread(core, 0)->GetName().c_str(), "Job.worker 0");
            EXPECT_STREQ(ujob_get_thread(core, 62)->GetName().c_str(), "Job.worker 62");
            EXPECT_TRUE(ujob_get_thread(core, 62)->IsRunning());
            EXPECT_FALSE(ujob_get_thread(core, 63)->IsRunning());
        });
}

TEST(UjobWorkers, NegativeRequestCountsAsTheMaximum)
{
    WithDeadline(
        []
        {
            ScopedUjob core(-1);
            EXPECT_EQ(ujob_get_worker_thread_count_max(core), 63);
        });
}

TEST(UjobWorkers, WorkersAreNamedAfterTheQueueAndRunAtItsPriority)
{
    WithDeadline(
        []
        {
            ujob_control_t* control = ujob_init("Background Job", 2, 65536, kLowestPriority, &UjobTestAllocate);
            EXPECT_STREQ(ujob_get_thread(control, 1)->GetName().c_str(), "Background Job.worker 1");
            EXPECT_EQ(ujob_get_thread(control, 1)->GetPriority(), kLowestPriority);
            ujob_set_thread_priority(control, 1, kBelowNormalPriority);
            EXPECT_EQ(ujob_get_thread(control, 1)->GetPriority(), kBelowNormalPriority);
            ThreadRecord record;
            ujob_wait_for(control, ujob_schedule_single(control, &RecordThread, &record, nullptr, 0), 1);
            EXPECT_EQ(record.runs.load(), 1);
            ujob_shutdown(control, &UjobTestFree, 1);
        });
}

TEST(UjobWorkers, WorkerCountIsLimitedToTheMaximum)
{
    WithDeadline(
        []
        {
            ScopedUjob core(4);
            ujob_set_worker_thread_count(core, 2);
            EXPECT_EQ(ujob_get_worker_thread_count(core), 2);
            ujob_set_worker_thread_count(core, 10);
            EXPECT_EQ(ujob_get_worker_thread_count(core), 4);
            {
                LogCapture log;
                log.Expect(LogType_Error, "ujob_set_worker_thread_count: the worker count must not be negative (-1)");
                ujob_set_worker_thread_count(core, -1);
            }
            EXPECT_EQ(ujob_get_worker_thread_count(core), 4);
        });
}

// Lowering the count to 0 runs the jobs queued in lane 0 on the caller.
TEST(UjobWorkers, NoWorkerActiveRunsLaneZeroJobsOnTheCaller)
{
    WithDeadline(
        []
        {
            ScopedUjob core(1);
            Blocker blocker;
            const ujob_handle_t held = OccupyWorker(core, blocker);
            ThreadRecord record;
            ujob_schedule_single(core, &RecordThread, &record, nullptr, 0);
            EXPECT_EQ(record.runs.load(), 0);
            ujob_set_worker_thread_count(core, 0);
            EXPECT_EQ(record.runs.load(), 1);
            EXPECT_EQ(record.thread.load(), std::this_thread::get_id());
            ujob_kick_jobs(core);
            blocker.release.store(true);
            ujob_wait_for(core, held, 1);
            ujob_set_worker_thread_count(core, 1);
        });
}

// Eight outside threads hold the eight spare lanes (each waits on a fence); a ninth yields until
// one of them gives its lane back.
TEST(UjobLanes, NinthOutsideThreadWaitsForASpareLane)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            const ujob_handle_t fence = ujob_allocate_sync_job(core);
            std::vector<std::thread> waiters;
            for (int i = 0; i < kUjobSpareLanes; ++i)
                waiters.emplace_back([&] { ujob_wait_for(core, fence, 1); });
            ASSERT_TRUE(Eventually([&] { return core.control->spareLanes.load() == 0; }));

            std::atomic<int> counter{0};
            std::atomic<bool> scheduled{false};
            std::thread ninth(
                [&]
                {
                    ujob_wait_for(core, ujob_schedule_single(core, &CountJob, &counter, nullptr, 0), 1);
                    scheduled.store(true);
                });
            std::this_thread::sleep_for(milliseconds(50));
            EXPECT_FALSE(scheduled.load());
            EXPECT_EQ(counter.load(), 0);

            EXPECT_EQ(ujob_schedule_job(core, fence), 1);
            for (std::thread& waiter : waiters)
                waiter.join();
            ninth.join();
            EXPECT_TRUE(scheduled.load());
            EXPECT_EQ(counter.load(), 1);
            EXPECT_EQ(core.control->spareLanes.load(), kUjobAllSpareLanes);
        });
}

// A worker of one core that schedules into another borrows a spare lane there and returns to its
// own lane afterwards.
TEST(UjobLanes, WorkerOfAnotherCoreBorrowsASpareLane)
{
    WithDeadline(
        []
        {
            ScopedUjob main(2);
            ScopedUjob other(2, "Other");
            struct Nested
            {
                ujob_control_t* other;
                std::atomic<int> counter{0};
            } nested{other.control};
            const ujob_job_function scheduleIntoOther = [](void* userData)
            {
                Nested* n = static_cast<Nested*>(userData);
                ujob_wait_for(n->other, ujob_schedule_single(n->other, &CountJob, &n->counter, nullptr, 0), 1);
            };
            std::vector<ujob_handle_t> jobs;
            for (int i = 0; i < 20; ++i)
                jobs.push_back(ujob_schedule_single(main, scheduleIntoOther, &nested, nullptr, 0));
            for (ujob_handle_t job : jobs)
                ujob_wait_for(main, job, 1);
            EXPECT_EQ(nested.counter.load(), 20);
            EXPECT_EQ(other.control->spareLanes.load(), kUjobAllSpareLanes);
        });
}

// Lane 0 with no more active jobs than workers only runs the awaited job itself and sleeps; the
// job it waits behind runs on a worker.
TEST(UjobWaiting, LaneZeroWithEnoughWorkersRunsNoOtherJob)
{
    WithDeadline(
        []
        {
            ScopedUjob core(3);
            for (int round = 0; round < 20; ++round)
            {
                ThreadRecord before, awaited;
                const ujob_handle_t first = ujob_schedule_single(core, &RecordThread, &before, nullptr, 0);
                const ujob_handle_t job = ujob_schedule_single(core, &RecordThread, &awaited, &first, 1);
                ujob_wait_for(core, job, 1);
                EXPECT_EQ(awaited.runs.load(), 1);
                ASSERT_EQ(before.runs.load(), 1);
                EXPECT_NE(before.thread.load(), std::this_thread::get_id());
            }
        });
}

// With more active jobs than workers lane 0 helps: the only worker is held by a job that waits
// for another one, which only the waiting main thread can run.
TEST(UjobWaiting, LaneZeroHelpsWhenJobsOutnumberWorkers)
{
    WithDeadline(
        []
        {
            ScopedUjob core(1);
            Blocker blocker;
            const ujob_handle_t held = OccupyWorker(core, blocker);
            struct Release
            {
                ThreadRecord record;
                Blocker* blocker;
            } releaser{{}, &blocker};
            ujob_schedule_single(
                core,
                [](void* userData)
                {
                    Release* r = static_cast<Release*>(userData);
                    RecordThread(&r->record);
                    r->blocker->release.store(true);
                },
                &releaser, nullptr, 0);
            ujob_wait_for(core, held, 1);
            EXPECT_EQ(releaser.record.thread.load(), std::this_thread::get_id());
        });
}

TEST(UjobWaiting, WaitingOnTheEmptyOrAStaleHandleReturnsAtOnce)
{
    WithDeadline(
        []
        {
            ScopedUjob core(1);
            std::atomic<int> counter{0};
            const ujob_handle_t job = ujob_schedule_single(core, &CountJob, &counter, nullptr, 0);
            ujob_wait_for(core, job, 1);
            ujob_wait_for(core, job, 1);
            ujob_wait_for(core, 0, 0);
            EXPECT_TRUE(ujob_is_complete(core, 0));
            EXPECT_TRUE(ujob_is_complete(core, ujob_make_handle(1, 4096)));
        });
}

TEST(UjobWaiting, ExecuteOneJobRunsAJobAndReportsItsCompletion)
{
    WithDeadline(
        []
        {
            ScopedUjob core(1);
            EXPECT_FALSE(ujob_execute_one_job(core));
            Blocker blocker;
            const ujob_handle_t held = OccupyWorker(core, blocker);
            ThreadRecord record;
            ujob_schedule_single(core, &RecordThread, &record, nullptr, 0);
            EXPECT_TRUE(ujob_execute_one_job(core));
            EXPECT_EQ(record.runs.load(), 1);
            blocker.release.store(true);
            ujob_wait_for(core, held, 1);
        });
}
} // namespace
