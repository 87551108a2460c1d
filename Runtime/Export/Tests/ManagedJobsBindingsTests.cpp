#include <execinfo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/ManagedJobs.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Export/Tests/ManagedJobsTestSupport.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
TEST_F(ManagedJobsBindingsTest, ScheduledJobsRunTheirFunctionOnACopyOfTheJobStruct)
{
    JobReflectionData* reflection = nullptr;
    CountJobData job{41};
    JobFence single;
    JobFence parallel;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      reflection = Register(MakeJobStruct("CountJob"));
                      ASSERT_NE(reflection, nullptr);
                      const JobScheduleParameters parameters{JobFence{}, 1, reflection, &job};
                      InternalCall<ManagedJobsScheduleCall>(MANAGED_JOBS_UTILITY("Schedule_Injected"))(&parameters,
                                                                                                       &single);
                      InternalCall<ManagedJobsParallelForCall>(MANAGED_JOBS_UTILITY("ScheduleParallelFor_Injected"))(
                          &parameters, 10, 3, &parallel);
                  }),
              "");
    ASSERT_NE(single.handle, 0u);
    ASSERT_NE(parallel.handle, 0u);
    CompleteFenceInternal(single);
    CompleteFenceInternal(parallel);
    EXPECT_EQ(reflection->name, "CountJob");
    EXPECT_EQ(reflection->jobDataSize, sizeof(CountJobData));
    EXPECT_EQ(job.value, 41);
    const int calls = observations.calls.load();
    EXPECT_GE(calls, 2);
    // Every participant started from the scheduled struct.
    EXPECT_EQ(observations.valueSum.load(), 41 * calls);
    EXPECT_EQ(observations.indices.load(), 10);
    EXPECT_EQ(observations.executingJob.load(), calls);
    // Main-thread calls are refused from job code.
    EXPECT_EQ(observations.guardedState.load(), 0);
    EXPECT_TRUE(ThreadAndSerializationSafeCheck::IsSafe());
}

TEST_F(ManagedJobsBindingsTest, RunNowModeCompletesTheDependencyFirst)
{
    CountJobData job{5};
    // Without workers a job runs where it becomes ready; this one waits for a manual fence that a
    // helper completes once the job function started, or, when run-now mode waits for the
    // dependency as it must, after a while.
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    BootConfig::GetGlobalConfig().Set("job-worker-count", "0");
    JobSystem::CreateJobSystem();
    BootConfig::GetGlobalConfig().RemoveAll();
    // Registered with this job system, which frees its job types at shutdown, and laid out first:
    // waiting for the layout would run the dependency too.
    JobReflectionData* reflection = nullptr;
    ASSERT_EQ(RunScript([&] { reflection = Register(MakeJobStruct("RunNowJob")); }), "");
    reflection->FinalizeReflectionData(false);
    JobFence gate = CreateManualJobFence();
    JobFence dependency;
    ScheduleJobDependsInternal(
        dependency, [](void*) { gManagedJobDependencyDone = true; }, nullptr, gate);
    std::thread opener(
        [&]
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (observations.calls.load() == 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            CompleteManualJobFence(gate);
        });
    JobFence result{123, 0};
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      const JobScheduleParameters parameters{dependency, 0, reflection, &job};
                      InternalCall<ManagedJobsScheduleCall>(MANAGED_JOBS_UTILITY("Schedule_Injected"))(&parameters,
                                                                                                       &result);
                  }),
              "");
    opener.join();
    CompleteFenceInternal(dependency);
    EXPECT_EQ(result.handle, 0u);
    EXPECT_EQ(observations.calls.load(), 1);
    EXPECT_EQ(observations.dependencyDoneAtStart.load(), 1);
    EXPECT_EQ(observations.executingJob.load(), 1);
    EXPECT_EQ(ThreadJobIndex::GetActiveJobIndex(), 0u);
}

TEST_F(ManagedJobsBindingsTest, JobStructsWithReferencesAreRefusedAtEverySchedule)
{
    CountJobData job[4] = {};
    JobFence result{123, 0};
    JobReflectionData* reflection = nullptr;
    std::string first;
    std::string second;
    first = RunScript(
        [&]
        {
            reflection = Register(MakeJobStruct("NamedJob", GetCommonScriptingClasses().string));
            const JobScheduleParameters parameters{JobFence{}, 1, reflection, job};
            InternalCall<ManagedJobsScheduleCall>(MANAGED_JOBS_UTILITY("Schedule_Injected"))(&parameters, &result);
        });
    EXPECT_EQ(result.handle, 0u);
    second = RunScript(
        [&]
        {
            const JobScheduleParameters parameters{JobFence{}, 0, reflection, job};
            InternalCall<ManagedJobsParallelForCall>(MANAGED_JOBS_UTILITY("ScheduleParallelFor_Injected"))(
                &parameters, 4, 1, &result);
        });
    const std::string refusal = "System.InvalidOperationException: NamedJob is not a value type. Job structs may not "
                                "contain any reference types.";
    EXPECT_EQ(first, refusal);
    EXPECT_EQ(second, refusal);
    EXPECT_EQ(observations.calls.load(), 0);
}

TEST_F(ManagedJobsBindingsTest, AnEmptyParallelForReturnsItsDependency)
{
    JobFence dependency;
    ScheduleJobInternal(
        dependency, [](void*) {}, nullptr);
    CountJobData job{1};
    JobFence result;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      const JobScheduleParameters parameters{dependency, 1, Register(MakeJobStruct("EmptyJob")), &job};
                      InternalCall<ManagedJobsParallelForCall>(MANAGED_JOBS_UTILITY("ScheduleParallelFor_Injected"))(
                          &parameters, 0, 8, &result);
                  }),
              "");
    EXPECT_EQ(result.handle, dependency.handle);
    CompleteFenceInternal(dependency);
    EXPECT_EQ(observations.calls.load(), 0);
}
} // namespace
