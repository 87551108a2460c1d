#pragma once
// Batched queries over a command array (physics casts, overlaps): the caller's execute function
// runs per participant of one parallel job and claims batches of commands from the record's range.
// The record is freed by the job's cleanup.
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/WorkStealingRange.h"

struct JobScheduleParameters;
class ScriptingExceptionPtr;

struct BatchQuery
{
    // First, so that the record is the job's range.
    WorkStealingRange ranges;
    void* commands;
    void* results;
    int32_t perCommandValue;

    // `execute` gets the record and the participant index. No commands: the dependency itself. A
    // minimum of commands per job below 1 is 1. Always scheduled, whatever the schedule mode; the
    // job struct is not copied. A reflection error is an InvalidOperationException in the slot.
    static JobFence ScheduleBatch(const JobScheduleParameters& parameters, void* commands, int commandCount,
                                  void* results, int resultsCount, int minimumCommandsPerJob, int perCommandValue,
                                  void (*execute)(void* batch, unsigned jobIndex), ScriptingExceptionPtr* exception);
    static void BatchCleanupJob(void* batch);
};
