#include "Runtime/Jobs/BatchedJobs.h"

#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
ThreadSpecificValue<JobBatchDispatcher*> s_ThreadDispatcher;
RuntimeStatic<dynamic_array<JobBatchDispatcher*>, true> s_Dispatchers(kMemJobSchedulerId);
ReadWriteSpinLock s_DispatchersLock;
} // namespace

JobBatchDispatcher* GetScriptingJobBatchScheduler()
{
    JobBatchDispatcher* dispatcher = s_ThreadDispatcher;
    if (dispatcher != nullptr)
        return dispatcher;
    dispatcher = OXLEN_NEW(JobBatchDispatcher, kMemJobScheduler)(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    s_ThreadDispatcher = dispatcher;
    AutoWriteLockT<ReadWriteSpinLock> lock(s_DispatchersLock);
    s_Dispatchers->push_back(dispatcher);
    return dispatcher;
}

void ScheduleBatchedJobsForAllDispatchers()
{
    AutoReadLockT<ReadWriteSpinLock> lock(s_DispatchersLock);
    for (JobBatchDispatcher* dispatcher : *s_Dispatchers)
        dispatcher->KickJobs();
}

// The dispatchers are made on first use; nothing has to exist beforehand.
void InitializeBatchedJobs() {}

void CleanupBatchedJobs()
{
    AutoWriteLockT<ReadWriteSpinLock> lock(s_DispatchersLock);
    for (JobBatchDispatcher* dispatcher : *s_Dispatchers)
    {
        // The queues are shut down by now: a kick would reach a core that no longer exists.
        dispatcher->m_FirstGroup = dispatcher->m_LastGroup = nullptr;
        OXLEN_DELETE(dispatcher, kMemJobScheduler);
    }
    s_Dispatchers->clear_dealloc();
    s_ThreadDispatcher = nullptr;
}
