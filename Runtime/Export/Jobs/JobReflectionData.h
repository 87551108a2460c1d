#pragma once
// What a script registers once per job type: the job struct's layout class and naming class, up to
// three delegates (execute, pre-execute, post-execute) with their compiled counterparts, and what a
// background walk of the struct's fields finds: its size, the offsets the native side patches or
// frees, its display name and profiler markers, or the first layout error. Records live until
// CleanupAllJobReflectionData (job-system shutdown).
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/DynamicArray.h"

class ScriptingExceptionPtr;
namespace profiling
{
struct Marker;
}

enum JobReflectionList
{
    // Containers whose list header is copied in when the job starts.
    kJobListDeferredConvertListToArray = 8,
    // The m_Buffer and m_AllocatorLabel fields of containers freed when the job completes.
    kJobListDeallocateBuffer = 10,
    kJobListDeallocateAllocator = 11,
    kJobListMinMaxRanges = 13,
    // 32-bit fields that receive the 1-based worker index.
    kJobListThreadIndex = 20,
    kJobReflectionListCount = 21,
};

struct JobReflectionData
{
    JobReflectionData();

    ScriptingGCHandle delegates[3];
    ScriptingMethodPtr invokeMethods[3] = {};
    std::atomic<void*> compiledFunctions[3] = {};
    uint64_t compilationId = 0;
    uint32_t executionMode = 0;
    ScriptingClassPtr layoutClass = nullptr;
    ScriptingClassPtr namingClass = nullptr;
    ScriptingDomainPtr domain = nullptr;
    JobFence layoutFence;
    dynamic_array<uint32_t> lists[kJobReflectionListCount];
    uint32_t jobDataSize = 0;
    // The first layout error; while set every schedule fails with it.
    core::string error;
    core::string name;
    profiling::Marker* compiledMarker = nullptr;
    profiling::Marker* plainMarker = nullptr;
    profiling::Marker* cleanupMarker = nullptr;

    // Waits for the layout walk; with requestCompilation asks the compiler service, once, for
    // compiled versions of the delegates (on the main thread only).
    void FinalizeReflectionData(bool requestCompilation);
    // Before every schedule: finalized with a compilation request, the layout error (when there is
    // one) put into the slot as an InvalidOperationException; false when the slot is set.
    bool PrepareSchedule(ScriptingExceptionPtr* exception);
    void ScheduleFervoCompilation();
};

// Null during a domain unload (logged). The exception slot is never set.
JobReflectionData* CreateJobReflectionData(ScriptingObjectPtr layoutType, ScriptingObjectPtr namingType,
                                           ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                           ScriptingObjectPtr delegate2, ScriptingExceptionPtr* exception);
// Completes every job first; also run when a scripting domain begins to unload.
void CleanupAllJobReflectionData();
// Main thread: the compilation requests that other threads queued.
void ProcessFervoCompilationQueue();
// The compile callback given to the compiler service.
void JobReflectionDataFervoCompileCallback(void* userData, int status, void* function);
