#pragma once
// Script jobs on the job system: a copy of the script's job struct and its reflection record,
// scheduled as a single job or a parallel-for, running the managed (or compiled) execute function
// on a worker, then freeing the copy and the containers marked for deallocation.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/WorkStealingRange.h"

struct JobReflectionData;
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

// Both return the job's fence ({0, 0} in run-now mode and on error); a reflection error is stored
// in the exception slot as an InvalidOperationException and nothing is scheduled.
JobFence ScheduleManagedJob(const JobScheduleParameters& parameters, void* additionalPointer,
                            ScriptingExceptionPtr* exception);
JobFence ScheduleManagedJobParallelFor(const JobScheduleParameters& parameters, int arrayLength,
                                       int innerLoopBatchCount, ScriptingExceptionPtr* exception);

// Narrows the min-max range fields of the job struct to [start, start + count).
void PatchBufferMinMaxRanges(ManagedJobData* data, void* jobData, int start, int count);
