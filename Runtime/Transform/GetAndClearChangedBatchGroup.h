#pragma once
// Several readers of transform changes scheduled as one: every batch sees the same changes in its
// own jobs, and the changes are cleared once, after the last batch. Built and scheduled on the main
// thread (TransformChangeDispatch::ScheduleGetAndClearChangedBatchGroup); the callbacks run on job
// workers.
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/DynamicArray.h"

class GetAndClearChangedBatchGroup
{
public:
    GetAndClearChangedBatchGroup();
    GetAndClearChangedBatchGroup(const GetAndClearChangedBatchGroup&) = delete;
    GetAndClearChangedBatchGroup& operator=(const GetAndClearChangedBatchGroup&) = delete;

    void PushBackBatch_Internal(uint64_t systems, TransformChangeDispatch::ChangesCallback* callback,
                                TransformChangeDispatch::FinalizeCallback* finalize, void* userData,
                                profiling::Marker* marker, const char* sampleName);
    // The fence of one batch's jobs, cleared when the batch had nothing to scan.
    void GetBatchFence(size_t index, JobFence& out) const;
    // Waits for every batch.
    void SyncGroup();

private:
    friend class TransformChangeDispatch;

    struct BatchDesc
    {
        uint64_t systems;
        TransformChangeDispatch::ChangesCallback* callback;
        TransformChangeDispatch::FinalizeCallback* finalize;
        void* userData;
        profiling::Marker* marker;
        const char* sampleName;
        JobFence fence;
    };

    dynamic_array<BatchDesc> m_Batches;
    uint64_t m_CombinedSystems;
    JobFence m_GroupFence;
};
