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
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
#define MANAGED_JOBS_UTILITY(member) "Oxlen.Jobs.LowLevel.Unsafe.JobsUtility::" member

using ManagedJobsCreateCall = void*(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeObjectPtrOpaque*,
                                    ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeObjectPtrOpaque*,
                                    ScriptingBackendNativeObjectPtrOpaque*);
using ManagedJobsScheduleCall = void(const JobScheduleParameters*, JobFence*);
using ManagedJobsParallelForCall = void(const JobScheduleParameters*, int32_t, int32_t, JobFence*);
using ManagedJobsRangeCall = unsigned char(WorkStealingRange*, int32_t, int32_t*, int32_t*);

// The job struct of the tests: one int the job functions read.
struct CountJobData
{
    int32_t value;
};

// What the script's execute function saw, over all its calls.
struct ManagedJobObservations
{
    std::atomic<int> calls{0};
    std::atomic<int> valueSum{0};
    std::atomic<int> indices{0};
    std::atomic<int> executingJob{0};
    std::atomic<int> guardedState{0};
    std::atomic<int> dependencyDoneAtStart{0};
};

ManagedJobObservations* gManagedJobObservations = nullptr;
std::atomic<bool> gManagedJobDependencyDone{false};

// The execute delegate's Invoke(ref job, IntPtr additional, IntPtr jobData, ref JobRanges ranges, int jobIndex).
NatrunObject* ManagedJobExecute(const NatrunMethod*, void*, void** arguments)
{
    ManagedJobObservations& seen = *gManagedJobObservations;
    CountJobData* job = static_cast<CountJobData*>(arguments[0]);
    WorkStealingRange* ranges = static_cast<WorkStealingRange*>(arguments[3]);
    const int jobIndex = *static_cast<int*>(arguments[4]);
    seen.calls++;
    seen.valueSum += job->value;
    // Writes stay in this participant's copy.
    job->value = -1000;
    seen.executingJob += (ThreadJobIndex::GetActiveJobIndex() & ThreadJobIndex::kManagedJobBit) != 0 ? 1 : 0;
    seen.guardedState += ThreadAndSerializationSafeCheck::IsSafe() ? 1 : 0;
    seen.dependencyDoneAtStart += gManagedJobDependencyDone.load() ? 1 : 0;
    if (jobIndex >= 0)
    {
        auto* next = InternalCall<ManagedJobsRangeCall>(MANAGED_JOBS_UTILITY("GetWorkStealingRange"));
        int32_t begin = 0;
        int32_t end = 0;
        while (next(ranges, jobIndex, &begin, &end))
            seen.indices += end - begin;
    }
    return nullptr;
}

const NatrunMethod* gManagedJobInvoke = nullptr;

// The delegate's Method property: its Invoke method, whose compiled version the job asks for.
NatrunObject* ManagedJobDelegateMethod(const NatrunMethod*, void*, void**)
{
    return NatrunBinding::natrun_method_get_object(gManagedJobInvoke, nullptr);
}

class ManagedJobsBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        JobSystem::CreateJobSystem();
        gManagedJobObservations = &observations;
        gManagedJobDependencyDone = false;
    }
    void TearDown() override
    {
        CleanupAllJobReflectionData();
        JobSystem::ShutdownJobThreads();
        JobSystem::DestroyJobSystem();
        gManagedJobObservations = nullptr;
        ExportBindingsTest::TearDown();
    }

    // A job struct class with an int field and, when given, a field of that reference class.
    static NatrunClass* MakeJobStruct(const char* name, NatrunClass* referenceField = nullptr)
    {
        NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("ManagedJobScripts"), "Game", name,
                                                   GetCommonScriptingClasses().valueType, kNatrunTypeAttributePublic);
        natrunbuild_class_add_field(klass, "value", scripting_class_get_type(GetCommonScriptingClasses().int32),
                                    kNatrunFieldAttributePublic);
        if (referenceField != nullptr)
            natrunbuild_class_add_field(klass, "name", scripting_class_get_type(referenceField),
                                        kNatrunFieldAttributePublic);
        return klass;
    }

    // A delegate whose Invoke is ManagedJobExecute.
    static ScriptingObjectPtr MakeExecuteDelegate()
    {
        NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("ManagedJobDelegates"), "Game",
                                                   "ExecuteJobFunction", nullptr, kNatrunTypeAttributePublic);
        const NatrunType* intPtr =
            scripting_class_get_type(scripting_class_from_name(scripting_get_corlib(), "System", "IntPtr"));
        const NatrunType* parameters[] = {natrunbuild_type_by_reference(intPtr, 0), intPtr, intPtr,
                                          natrunbuild_type_by_reference(intPtr, 0),
                                          scripting_class_get_type(GetCommonScriptingClasses().int32)};
        gManagedJobInvoke = natrunbuild_class_add_method(klass, "Invoke", &ManagedJobExecute,
                                                         kNatrunMethodAttributePublic, nullptr, 5, parameters, nullptr);
        const NatrunType* methodInfo =
            scripting_class_get_type(scripting_class_from_name(scripting_get_corlib(), "System", "Object"));
        natrunbuild_class_add_method(klass, "get_Method", &ManagedJobDelegateMethod, kNatrunMethodAttributePublic,
                                     methodInfo, 0, nullptr, nullptr);
        return scripting_object_new(klass);
    }

    JobReflectionData* Register(NatrunClass* jobStruct)
    {
        ScriptingObjectPtr execute = MakeExecuteDelegate();
        return static_cast<JobReflectionData*>(
            InternalCall<ManagedJobsCreateCall>(MANAGED_JOBS_UTILITY("CreateJobReflectionData"))(
                TypeObjectOf(jobStruct), TypeObjectOf(jobStruct), execute.GetBackendPointer(), nullptr, nullptr));
    }

    ManagedJobObservations observations;
};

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
    JobReflectionData* reflection = nullptr;
    ASSERT_EQ(RunScript([&] { reflection = Register(MakeJobStruct("RunNowJob")); }), "");
    // Laid out first: waiting for the layout would run the dependency too.
    reflection->FinalizeReflectionData(false);
    // Without workers a job runs where it becomes ready; this one waits for a manual fence that a
    // helper completes once the job function started, or, when run-now mode waits for the
    // dependency as it must, after a while.
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    BootConfig::GetGlobalConfig().Set("job-worker-count", "0");
    JobSystem::CreateJobSystem();
    BootConfig::GetGlobalConfig().RemoveAll();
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
