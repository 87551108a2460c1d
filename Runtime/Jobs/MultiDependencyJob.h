#pragma once
// One fence for several: a job that waits for all of them, or no job at all when they are fewer
// than two different ones.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Jobs/JobFence.h"

class JobBatchDispatcher;

// No fence gives a cleared fence; one fence, or copies of one, give that fence; otherwise a job
// without work after all of them. The label is not used.
void ScheduleMultiDependencyJob(JobFence& fence, const JobFence* fences, int count, const MemLabelId& label);
// `function` (when set) after all `count` fences, through `dispatcher` unless the fences differ;
// without a function, the combined fence.
void ScheduleMultiDependencyJobInternal(JobFence& fence, JobBatchDispatcher& dispatcher, JobFunc* function,
                                        void* userData, const JobFence* fences, int count, const MemLabelId& label);
