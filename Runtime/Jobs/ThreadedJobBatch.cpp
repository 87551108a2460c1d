#include "Runtime/Jobs/ThreadedJobBatch.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace ThreadedJobBatch
{
namespace
{
ThreadSpecificValue<JobBatch*> s_CurrentBatch;

// A request travels in a node's first two payload words.
ScheduleJobsFunction* FunctionOf(const AtomicNode* node)
{
    return reinterpret_cast<ScheduleJobsFunction*>(node->data[0]);
}

void FreeAll(AtomicQueue* queue, const MemLabelId& label)
{
    while (AtomicNode* node = queue->Dequeue())
        OXLEN_FREE(label, node);
    DestroyAtomicQueue(queue, label);
}
} // namespace

JobBatch::JobBatch(const MemLabelId& label)
    : m_Pending(CreateAtomicQueue(label)), m_Free(CreateAtomicQueue(label)), m_Label(label)
{
}

JobBatch::~JobBatch()
{
    FreeAll(m_Pending, m_Label);
    FreeAll(m_Free, m_Label);
}

void JobBatch::DeferScheduleJobsInternal(ScheduleJobsFunction* function, void* userData)
{
    if (JobBatch* batch = s_CurrentBatch)
    {
        batch->Defer(function, userData);
        return;
    }
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    function(dispatcher, userData);
    dispatcher.KickJobs();
}

void JobBatch::Defer(ScheduleJobsFunction* function, void* userData)
{
    AtomicNode* node = m_Free->Dequeue();
    if (node == nullptr)
        node = new (OXLEN_MALLOC(m_Label, sizeof(AtomicNode))) AtomicNode();
    node->data[0] = reinterpret_cast<void*>(function);
    node->data[1] = userData;
    m_Pending->Enqueue(node);
}

void JobBatch::Transfer(JobBatchDispatcher& dispatcher)
{
    while (AtomicNode* node = m_Pending->Dequeue())
    {
        FunctionOf(node)(dispatcher, node->data[1]);
        m_Free->Enqueue(node);
    }
}

void JobBatch::KickJobs()
{
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kNeverKick);
    Transfer(dispatcher);
    dispatcher.KickJobs();
}

JobBatchScope::JobBatchScope(JobBatch& batch) : m_Previous(s_CurrentBatch)
{
    s_CurrentBatch = &batch;
}

JobBatchScope::~JobBatchScope()
{
    s_CurrentBatch = m_Previous;
}
} // namespace ThreadedJobBatch
