#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Tests/UjobTestSupport.h"

namespace
{
using std::chrono::milliseconds;

const ujob_job_t& Record(ujob_control_t* control, ujob_handle_t handle)
{
    return control->jobs[ujob_handle_index(handle)];
}

// With no worker every job runs inside the call that makes it ready.
TEST(UjobSchedule, JobWhoseDependenciesFinishedIsQueuedAtOnce)
{
    WithDeadline(
        []
        {
            ScopedUjob core(0);
            std::atomic<int> counter{0};
            const ujob_handle_t first = ujob_schedule_single(core, &CountJob, &counter, nullptr, 0);
            ASSERT_EQ(counter.load(), 1);
            ASSERT_TRUE(ujob_is_complete(core, first));

            const ujob_handle_t stale = first;
            const ujob_handle_t dependencies[] = {first, 0, stale, ujob_make_handle(7, 5000)};
            const ujob_handle_t second = ujob_schedule_single(core, &CountJob, &counter, dependencies, 4);
            EXPECT_NE(second, 0u);
            EXPECT_EQ(counter.load(), 2);
            EXPECT_TRUE(ujob_is_complete(core, second));
            EXPECT_EQ(ujob_get_active_job_count(core), 0);
        });
}

TEST(UjobSchedule, CombiningFinishedHandlesCompletesInsideTheCall)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            std::atomic<int> counter{0};
            const ujob_handle_t job = ujob_schedule_single(core, &CountJob, &counter, nullptr, 0);
            ujob_wait_for(core, job, 1);
            const ujob_handle_t dependencies[] = {job, job, 0};
            const ujob_handle_t combined = ujob_combine_dependencies(core, dependencies, 3);
            EXPECT_NE(combined, 0u);
            EXPECT_TRUE(ujob_is_complete(core, combined));
            EXPECT_EQ(ujob_get_active_job_count(core), 0);

            const ujob_handle_t empty = ujob_combine_dependencies(core, nullptr, 0);
            EXPECT_TRUE(ujob_is_complete(core, empty));
        });
}

TEST(UjobSchedule, CombinedHandleFinishesAfterTheLastDependency)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            const ujob_handle_t fences[] = {ujob_allocate_sync_job(core), ujob_allocate_sync_job(core)};
            const ujob_handle_t combined = ujob_combine_dependencies(core, fences, 2);
            EXPECT_FALSE(ujob_is_complete(core, combined));
            EXPECT_EQ(ujob_schedule_job(core, fences[0]), 1);
            std::this_thread::sleep_for(milliseconds(10));
            EXPECT_FALSE(ujob_is_complete(core, combined));
            EXPECT_EQ(ujob_schedule_job(core, fences[1]), 1);
            ujob_wait_for(core, combined, 1);
            EXPECT_TRUE(ujob_is_complete(core, combined));
        });
}

TEST(UjobSchedule, DuplicateDependencyIsRegisteredOnce)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            std::atomic<int> counter{0};
            const ujob_handle_t fence = ujob_allocate_sync_job(core);
            const ujob_handle_t dependencies[] = {fence, fence, fence};
            const ujob_handle_t job = ujob_schedule_single(core, &CountJob, &counter, dependencies, 3);
            EXPECT_EQ(Record(core, fence).waiterCount, 1u);
            EXPECT_EQ(Record(core, job).pending.load(), 1u);
            EXPECT_EQ(ujob_schedule_job(core, fence), 1);
            ujob_wait_for(core, job, 1);
            EXPECT_EQ(counter.load(), 1);
        });
}

// The first job of a new core takes record 0 at version 1: naming that handle as a dependency is
// naming itself, and a job registered as its own waiter would never run.
TEST(UjobSchedule, SelfDependencyIsIgnored)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            std::atomic<int> counter{0};
            const ujob_handle_t self = ujob_make_handle(1, 0);
            const ujob_handle_t job = ujob_schedule_single(core, &CountJob, &counter, &self, 1);
            ASSERT_EQ(job, self);
            ujob_wait_for(core, job, 1);
            EXPECT_EQ(counter.load(), 1);
        });
}

struct WaiterCase
{
    int waiters;
    bool bitmap;
};

class UjobWaiters : public testing::TestWithParam<WaiterCase>
{
};

// Four waiters stay inline; the fifth moves the list into the bitmap. Every waiter is queued
// once when the job completes, and the list is empty afterwards.
TEST_P(UjobWaiters, EveryWaiterRunsOnceWhenTheJobCompletes)
{
    const WaiterCase param = GetParam();
    WithDeadline(
        [param]
        {
            ScopedUjob core(3);
            std::atomic<int> counter{0};
            const ujob_handle_t fence = ujob_allocate_sync_job(core);
            std::vector<ujob_handle_t> waiters;
            for (int i = 0; i < param.waiters; ++i)
                waiters.push_back(ujob_schedule_single(core, &CountJob, &counter, &fence, 1));
            const uint32_t index = ujob_handle_index(fence);
            EXPECT_EQ(Record(core, fence).waiterCount, static_cast<uint32_t>(param.waiters));
            EXPECT_EQ(ujob_bitmap(core, index)[kUjobBitmapSummaryWord] != 0, param.bitmap);
            std::this_thread::sleep_for(milliseconds(5));
            EXPECT_EQ(counter.load(), 0);

            EXPECT_EQ(ujob_schedule_job(core, fence), 1);
            for (ujob_handle_t waiter : waiters)
                ujob_wait_for(core, waiter, 1);
            EXPECT_EQ(counter.load(), param.waiters);
            for (size_t word = 0; word < kUjobBitmapWords; ++word)
                EXPECT_EQ(ujob_bitmap(core, index)[word], 0u) << word;
        });
}

INSTANTIATE_TEST_SUITE_P(Counts, UjobWaiters,
                         testing::Values(WaiterCase{4, false}, WaiterCase{5, true}, WaiterCase{100, true}));

TEST(UjobSchedule, WaitingOnAPreparedJobSchedulesAndRunsIt)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            std::atomic<int> counter{0};
            const ujob_handle_t job = ujob_allocate_job_single(core, &CountJob, &counter, nullptr, 0, 0);
            std::this_thread::sleep_for(milliseconds(5));
            EXPECT_EQ(counter.load(), 0);
            EXPECT_EQ(ujob_get_active_job_count(core), 0);
            ujob_wait_for(core, job, 1);
            EXPECT_EQ(counter.load(), 1);
            EXPECT_EQ(ujob_schedule_job(core, job), 0);
        });
}

TEST(UjobSchedule, PreparedJobWithWorkStartsOnScheduleAndReportsZero)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            std::atomic<int> counter{0};
            const ujob_handle_t job = ujob_allocate_job_single(core, &CountJob, &counter, nullptr, 0, 1);
            EXPECT_EQ(ujob_schedule_job(core, job), 0);
            EXPECT_EQ(ujob_schedule_job(core, job), 0);
            ujob_wait_for(core, job, 1);
            EXPECT_EQ(counter.load(), 1);
            EXPECT_EQ(ujob_schedule_job(core, 0), 0);
        });
}

TEST(UjobSchedule, DependingOnAPreparedJobSchedulesItUnlessManual)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            std::atomic<int> counter{0};
            const ujob_handle_t prepared = ujob_allocate_job_single(core, &CountJob, &counter, nullptr, 0, 0);
            const ujob_handle_t after = ujob_schedule_single(core, &CountJob, &counter, &prepared, 1);
            ujob_wait_for(core, after, 1);
            EXPECT_TRUE(ujob_is_complete(core, prepared));
            EXPECT_EQ(counter.load(), 2);

            const ujob_handle_t manual = ujob_allocate_job_single(core, &CountJob, &counter, nullptr, 0, 1);
            const ujob_handle_t afterManual = ujob_schedule_single(core, &CountJob, &counter, &manual, 1);
            std::this_thread::sleep_for(milliseconds(10));
            EXPECT_EQ(counter.load(), 2);
            EXPECT_FALSE(ujob_is_complete(core, afterManual));
            EXPECT_EQ(ujob_schedule_job(core, manual), 0);
            ujob_wait_for(core, afterManual, 1);
            EXPECT_EQ(counter.load(), 4);
        });
}

// A manual job scheduled while it still has dependencies is queued by the last of them.
TEST(UjobSchedule, ScheduledManualJobRunsWhenItsDependencyFinishes)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            std::atomic<int> counter{0};
            const ujob_handle_t fence = ujob_allocate_sync_job(core);
            const ujob_handle_t manual = ujob_allocate_job_single(core, &CountJob, &counter, &fence, 1, 1);
            EXPECT_EQ(ujob_schedule_job(core, manual), 0);
            EXPECT_EQ(ujob_schedule_job(core, fence), 1);
            ujob_wait_for(core, manual, 1);
            EXPECT_EQ(counter.load(), 1);
        });
}

class UjobManualFence : public testing::TestWithParam<int>
{
};

// Waiting runs or sleeps but never completes a manual fence: another thread does, later.
TEST_P(UjobManualFence, WaitingDoesNotCompleteIt)
{
    const int workers = GetParam();
    WithDeadline(
        [workers]
        {
            ScopedUjob core(workers);
            const ujob_handle_t fence = ujob_allocate_sync_job(core);
            std::atomic<bool> completedByHelper{false};
            std::thread helper(
                [&]
                {
                    std::this_thread::sleep_for(milliseconds(50));
                    completedByHelper.store(true);
                    EXPECT_EQ(ujob_schedule_job(core, fence), 1);
                });
            ujob_wait_for(core, fence, 1);
            EXPECT_TRUE(completedByHelper.load());
            EXPECT_TRUE(ujob_is_complete(core, fence));
            helper.join();
        });
}

INSTANTIATE_TEST_SUITE_P(Workers, UjobManualFence, testing::Values(0, 2));

TEST(UjobSchedule, VersionSkipsZeroWhenItWraps)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            // Record 0 is the first one handed out.
            core.control->jobs[0].state.store(0xFFFFFFFFu);
            std::atomic<int> counter{0};
            const ujob_handle_t job = ujob_schedule_single(core, &CountJob, &counter, nullptr, 0);
            ASSERT_EQ(job, ujob_make_handle(0xFFFFFFFFu, 0));
            ujob_wait_for(core, job, 1);
            EXPECT_EQ(ujob_state_version(core.control->jobs[0].state.load()), 1u);
            EXPECT_TRUE(ujob_is_complete(core, job));
            EXPECT_TRUE(ujob_is_complete(core, ujob_make_handle(0, 0)));
        });
}

TEST(UjobSchedule, NoActiveWorkerRunsJobsOnTheSchedulingThread)
{
    WithDeadline(
        []
        {
            ScopedUjob core(3);
            ujob_set_worker_thread_count(core, 0);
            EXPECT_EQ(ujob_get_worker_thread_count(core), 0);
            std::vector<ThreadRecord> records(20);
            for (ThreadRecord& record : records)
            {
                ujob_schedule_single(core, &RecordThread, &record, nullptr, 0);
                EXPECT_EQ(record.runs.load(), 1);
                EXPECT_EQ(record.thread, std::this_thread::get_id());
            }
            // From a thread on a spare lane as well.
            ThreadRecord outside;
            std::thread([&] { ujob_schedule_single(core, &RecordThread, &outside, nullptr, 0); }).join();
            EXPECT_EQ(outside.runs.load(), 1);
            EXPECT_NE(outside.thread, std::this_thread::get_id());
            ujob_set_worker_thread_count(core, 3);
        });
}

TEST(UjobSchedule, NothingIsScheduledOrAwaitedAfterShutdown)
{
    WithDeadline(
        []
        {
            ScopedUjob core(0);
            const ujob_handle_t fence = ujob_allocate_sync_job(core);
            core.control->shutDown.store(1);
            std::atomic<int> counter{0};
            EXPECT_EQ(ujob_schedule_single(core, &CountJob, &counter, nullptr, 0), 0u);
            EXPECT_EQ(ujob_combine_dependencies(core, &fence, 1), 0u);
            ujob_wait_for(core, fence, 1);
            EXPECT_FALSE(ujob_is_complete(core, fence));
            core.control->shutDown.store(0);
            EXPECT_EQ(ujob_schedule_job(core, fence), 1);
        });
}
} // namespace
