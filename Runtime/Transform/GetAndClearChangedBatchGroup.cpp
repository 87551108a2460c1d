#include "Runtime/Transform/GetAndClearChangedBatchGroup.h"

GetAndClearChangedBatchGroup::GetAndClearChangedBatchGroup() : m_Batches(kMemTempAlloc), m_CombinedSystems(0) {}

void GetAndClearChangedBatchGroup::PushBackBatch_Internal(uint64_t systems,
                                                          TransformChangeDispatch::ChangesCallback* callback,
                                                          TransformChangeDispatch::FinalizeCallback* finalize,
                                                          void* userData, profiling::Marker* marker,
                                                          const char* sampleName)
{
    m_Batches.push_back(BatchDesc{systems, callback, finalize, userData, marker, sampleName, JobFence()});
    m_CombinedSystems |= systems;
}

void GetAndClearChangedBatchGroup::GetBatchFence(size_t index, JobFence& out) const
{
    out = m_Batches[index].fence;
}

void GetAndClearChangedBatchGroup::SyncGroup()
{
    if (m_GroupFence.handle != 0)
        CompleteFenceInternal(m_GroupFence);
}
