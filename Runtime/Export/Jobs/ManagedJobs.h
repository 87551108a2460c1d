#pragma once
// Script jobs on the job system: a copy of the script's job struct and its reflection record,
// scheduled as a single job, a parallel-for (of a length given now or read from a list when the job
// starts), one job per transform hierarchy or a read-only parallel-for over transforms, running the
// managed (or compiled) execute function on workers, then freeing the copy and the containers
// marked for deallocation.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/WorkStealingRange.h"

struct JobReflectionData;
struct TransformAccessArray;
class ScriptingExceptionPtr;

// What a script passes with every schedule.
struct JobScheduleParameters
{
    JobFence dependency;
    // 0: run now on the calling thread (after the dependency completed); otherwise schedule.
    int32_t scheduleMode;
    JobReflectionData* reflectionData;
    void* jobData;
};

// One per scheduled job, first record of one block that also holds the job struct's copy.
struct ManagedJobData
{
    JobReflectionData* reflectionData;
    void* additionalPointer;
    void* rangeBuffer;
    uint8_t* jobDataCopy;
    MemLabelId label;
    WorkStealingRange ranges;
};

// One per job of the read-write transform shape.
struct ManagedManualForEachJobData
{
    ManagedJobData* data;
    int32_t jobIndex;
};

// The batch size of ranges whose slot i is job i's own [first, end), with nothing to steal.
constexpr uint32_t kJobOwnRangeBatchSize = ~0u;

// The additional data of both transform shapes. The read-write shape's ranges give job i the
// sorted positions [first, end) of hierarchy block i in slot i (kJobOwnRangeBatchSize).
struct TransformJobData
{
    TransformAccessArray* array;
    int32_t isReadOnly;
};

// All return the job's fence ({0, 0} in run-now mode and on error); a reflection error is stored
// in the exception slot as an InvalidOperationException and nothing is scheduled. A null record,
// job struct (of a non-empty layout), list or array is an ArgumentNullException.
JobFence ScheduleManagedJob(const JobScheduleParameters& parameters, void* additionalPointer,
                            ScriptingExceptionPtr* exception);
JobFence ScheduleManagedJobParallelFor(const JobScheduleParameters& parameters, int arrayLength,
                                       int innerLoopBatchCount, ScriptingExceptionPtr* exception);
// `list` is a list header whose 32-bit length at byte 8 is read when the job starts; always
// scheduled, whatever the schedule mode.
JobFence ScheduleManagedJobParallelForDeferArraySize(const JobScheduleParameters& parameters, int innerLoopBatchCount,
                                                     const void* list, ScriptingExceptionPtr* exception);
// Main thread. One job per hierarchy block, each after the fences of its own hierarchies; returns
// the fence of the cleanup after all of them.
JobFence ScheduleManagedJobParallelForTransform(const JobScheduleParameters& parameters, TransformAccessArray* array,
                                                ScriptingExceptionPtr* exception);
// Main thread. A parallel-for over the array's transforms after every job writing them.
JobFence ScheduleManagedJobParallelForTransformReadOnly(const JobScheduleParameters& parameters,
                                                        TransformAccessArray* array, int batchCount,
                                                        ScriptingExceptionPtr* exception);

// Narrows the min-max range fields of the job struct to [start, start + count).
void PatchBufferMinMaxRanges(ManagedJobData* data, void* jobData, int start, int count);
