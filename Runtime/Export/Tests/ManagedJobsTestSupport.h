#pragma once
// Shared by the tests of script jobs: a running job system, job struct classes, an execute delegate
// whose Invoke records what every call saw (and claims the call's indices), and registration of a
// job type through the script call.
#include <atomic>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "Runtime/Export/Jobs/JobReflectionData.h"
#include "Runtime/Export/Jobs/ManagedJobs.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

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
    // Bit i: a call with job index i.
    std::atomic<uint32_t> jobIndices{0};
    // Called first by every call with (job struct, additional pointer, ranges, job index).
    std::function<void(void*, void*, WorkStealingRange*, int)> onRun;
};

inline ManagedJobObservations* gManagedJobObservations = nullptr;
inline std::atomic<bool> gManagedJobDependencyDone{false};
inline const NatrunMethod* gManagedJobInvoke = nullptr;

// The execute delegate's Invoke(ref job, IntPtr additional, IntPtr jobData, ref JobRanges ranges, int jobIndex),
// which claims the call's indices through the script call.
inline NatrunObject* ManagedJobExecute(const NatrunMethod*, void*, void** arguments)
{
    ManagedJobObservations& seen = *gManagedJobObservations;
    CountJobData* job = static_cast<CountJobData*>(arguments[0]);
    WorkStealingRange* ranges = static_cast<WorkStealingRange*>(arguments[3]);
    const int jobIndex = *static_cast<int*>(arguments[4]);
    if (seen.onRun)
        seen.onRun(job, *static_cast<void**>(arguments[1]), ranges, jobIndex);
    seen.calls++;
    seen.valueSum += job->value;
    // Writes stay in this participant's copy.
    job->value = -1000;
    seen.executingJob += (ThreadJobIndex::GetActiveJobIndex() & ThreadJobIndex::kManagedJobBit) != 0 ? 1 : 0;
    seen.guardedState += ThreadAndSerializationSafeCheck::IsSafe() ? 1 : 0;
    seen.dependencyDoneAtStart += gManagedJobDependencyDone.load() ? 1 : 0;
    if (jobIndex < 0)
        return nullptr;
    if (jobIndex < 32)
        seen.jobIndices |= 1u << jobIndex;
    auto* next = InternalCall<ManagedJobsRangeCall>(MANAGED_JOBS_UTILITY("GetWorkStealingRange"));
    int32_t begin = 0;
    int32_t end = 0;
    while (next(ranges, jobIndex, &begin, &end))
        seen.indices += end - begin;
    return nullptr;
}

// The delegate's Method property: its Invoke method, whose compiled version the job asks for.
inline NatrunObject* ManagedJobDelegateMethod(const NatrunMethod*, void*, void**)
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

    // A job struct class with an int field, then, when given, a field of that class.
    static NatrunClass* MakeJobStruct(const char* name, NatrunClass* secondField = nullptr)
    {
        NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("ManagedJobScripts"), "Game", name,
                                                   GetCommonScriptingClasses().valueType, kNatrunTypeAttributePublic);
        natrunbuild_class_add_field(klass, "value", scripting_class_get_type(GetCommonScriptingClasses().int32),
                                    kNatrunFieldAttributePublic);
        if (secondField != nullptr)
            natrunbuild_class_add_field(klass, "name", scripting_class_get_type(secondField),
                                        kNatrunFieldAttributePublic);
        return klass;
    }

    // A delegate whose Invoke is ManagedJobExecute.
    static ScriptingObjectPtr MakeExecuteDelegate()
    {
        NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("ManagedJobDelegates"), "Game",
                                                   "ExecuteJobFunction", nullptr, kNatrunTypeAttributePublic);
        const NatrunType* intPtr = scripting_class_get_type(GetCommonScriptingClasses().intPtr);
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
