// The queries of TransformChangeDispatch: preparing the scan blocks of the queued hierarchies,
// scheduling the scan jobs and marking the queue afterwards.
#include <cstddef>

#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Jobs/MultiDependencyJob.h"
#include "Runtime/Transform/GetAndClearChangedBatchGroup.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangeScan.h"

using namespace TransformChangeScan;

namespace
{
template <typename Record>
struct QueryTraits;

template <>
struct QueryTraits<TransformAccessReadOnly>
{
    static constexpr JobForEachFunc* kJob = &GetAndClearTransformsJob;
    static void SetOutput(TransformChangeJobData& data, TransformAccessReadOnly* out) { data.accesses = out; }
    static int32_t Count(const TransformChangeJobData& data) { return data.accessCount.load(); }
};

template <>
struct QueryTraits<TransformChange>
{
    static constexpr JobForEachFunc* kJob = &GetAndClearTransformChangesJob;
    static void SetOutput(TransformChangeJobData& data, TransformChange* out) { data.changes = out; }
    static int32_t Count(const TransformChangeJobData& data) { return data.changeCount.load(); }
};
} // namespace

void TransformChangeDispatch::PrepareScheduling(TransformChangeScanPlan& plan, uint64_t systems)
{
    if (!MightChangesExist(systems))
        return;
    dynamic_array<TransformChangeScanBlock>& blocks = plan.blocks;

    core::hash_set<ujob_handle_t> seen(kMemTempAlloc);
    dynamic_array<JobFence> fences(kMemTempJobAlloc);
    fences.reserve(m_TransformHierarchies.size());
    blocks.reserve(m_TransformHierarchies.size());
    for (const TransformHierarchyInfo& entry : m_TransformHierarchies)
    {
        if ((entry.changedSystems & systems) == 0)
            continue;
        plan.reserveCount += entry.transformCount;
        const uint32_t blockCount = (entry.capacity + kBlockSize - 1) / kBlockSize;
        if (blocks.size() + blockCount > blocks.capacity())
            blocks.reserve(2 * (blocks.size() + blockCount));
        for (uint32_t b = 0; b < blockCount; ++b)
            blocks.push_back(TransformChangeScanBlock{entry.hierarchy, b * kBlockSize});
        if (entry.capacity > kBlockSize)
            plan.largeHierarchies.push_back(entry.hierarchy);
        if (!IsFenceDone(entry.fence) && seen.insert(entry.fence.handle).second)
            fences.push_back(entry.fence);
    }
    if (!fences.empty())
        ScheduleMultiDependencyJob(plan.dependency, fences.data(), static_cast<int>(fences.size()), kMemTempJobAlloc);
}

void TransformChangeDispatch::SetHierarchyFencesAndClearConservativeCombinedSystemChanged(const JobFence& fence,
                                                                                          uint64_t systems)
{
    const uint64_t kept = ~(systems | m_HasChangedSystem);
    for (size_t i = 0; i < m_TransformHierarchies.size();)
    {
        TransformHierarchyInfo& entry = m_TransformHierarchies[i];
        if ((entry.changedSystems & systems) == 0)
        {
            ++i;
            continue;
        }
        entry.hierarchy->fence = fence;
        entry.fence = fence;
        entry.changedSystems &= kept;
        if (entry.changedSystems == 0)
            RemoveQueueEntry(i);
        else
            ++i;
    }
    m_ConservativeCombinedSystemChanged &= kept;
}

template <typename Record>
uint32_t TransformChangeDispatch::GetAndClearChanged(uint64_t systems, dynamic_array<Record>& out,
                                                     profiling::Marker* marker)
{
    BeginSample(marker, "GetAndClearChangedTransforms", nullptr);
    TransformChangeScanPlan plan;
    PrepareScheduling(plan, systems);
    if (plan.reserveCount == 0)
    {
        out.clear();
        EndSample(marker);
        return 0;
    }

    out.resize_uninitialized(plan.reserveCount);
    TransformChangeJobData* data = AllocateJobData(plan, systems, m_HasChangedSystem, marker, nullptr);
    QueryTraits<Record>::SetOutput(*data, out.data());
    JobFence fence;
    ScheduleJobForEachDependsInternal(fence, QueryTraits<Record>::kJob, data, static_cast<unsigned>(data->jobCount),
                                      plan.dependency, nullptr);
    SetHierarchyFencesAndClearConservativeCombinedSystemChanged(JobFence(), systems);
    CompleteFenceInternal(fence);
    const uint32_t count = static_cast<uint32_t>(QueryTraits<Record>::Count(*data));
    out.resize_uninitialized(count);
    FinalizeJob(data);
    EndSample(marker);
    return count;
}

uint32_t TransformChangeDispatch::GetAndClearChangedTransforms(TransformChangeSystemHandle handle,
                                                               dynamic_array<TransformAccessReadOnly>& out,
                                                               profiling::Marker* marker)
{
    if (handle < 0 || handle >= kMaxSystems)
    {
        out.clear();
        return 0;
    }
    return GetAndClearChanged(uint64_t(1) << handle, out, marker);
}

uint32_t TransformChangeDispatch::GetAndClearChangedTransformsForMultipleSystems(uint64_t systems,
                                                                                 dynamic_array<TransformChange>& out,
                                                                                 profiling::Marker* marker)
{
    return GetAndClearChanged(systems, out, marker);
}

void TransformChangeDispatch::ClearChangedForMultipleSystems(uint64_t systems, profiling::Marker* marker)
{
    BeginSample(marker, "ClearChangedForMultipleSystems", nullptr);
    TransformChangeScanPlan plan;
    PrepareScheduling(plan, systems);
    if (!plan.blocks.empty())
    {
        TransformChangeJobData* data = AllocateJobData(plan, systems, m_HasChangedSystem, marker, nullptr);
        JobFence fence;
        ScheduleJobForEachDependsInternal(fence, &ClearJob, data, static_cast<unsigned>(data->jobCount),
                                          plan.dependency, &FinalizeJob);
        SetHierarchyFencesAndClearConservativeCombinedSystemChanged(fence, systems);
    }
    EndSample(marker);
}

void TransformChangeDispatch::ScheduleBatchedJobs(JobFence& out, uint64_t systems, ChangesCallback* callback,
                                                  IndexedChangesCallback* indexedCallback, uint32_t jobLimit,
                                                  FinalizeCallback* finalize, void* userData, profiling::Marker* marker,
                                                  const char* sampleName)
{
    BeginSample(marker, sampleName, "Schedule");
    TransformChangeScanPlan plan;
    PrepareScheduling(plan, systems);
    if (plan.blocks.empty())
    {
        ClearFenceWithoutSync(out);
        if (finalize != nullptr)
            finalize(userData);
        EndSample(marker);
        return;
    }

    TransformChangeJobData* data = AllocateJobData(plan, systems, m_HasChangedSystem, marker, sampleName);
    data->callback = callback;
    data->indexedCallback = indexedCallback;
    data->finalize = finalize;
    data->userData = userData;
    // A limit of 0 would leave the blocks to no job at all.
    if (indexedCallback != nullptr && static_cast<uint32_t>(data->jobCount) > jobLimit)
        data->jobCount = static_cast<int32_t>(jobLimit > 0 ? jobLimit : 1);
    ScheduleJobForEachDependsInternal(out, &ScanAndClearAndHandleChangesJob, data,
                                      static_cast<unsigned>(data->jobCount), plan.dependency, &FinalizeJob);
    SetHierarchyFencesAndClearConservativeCombinedSystemChanged(out, systems);
    EndSample(marker);
}

void TransformChangeDispatch::ScheduleGetAndClearChangedAsBatchedJobs_Internal(
    JobFence& out, uint64_t systems, ChangesCallback* callback, FinalizeCallback* finalize, void* userData,
    profiling::Marker* marker, const char* sampleName)
{
    ScheduleBatchedJobs(out, systems, callback, nullptr, 0, finalize, userData, marker, sampleName);
}

void TransformChangeDispatch::GetAndClearChangedAsBatchedJobs_Internal(uint64_t systems, ChangesCallback* callback,
                                                                       void* userData, profiling::Marker* marker,
                                                                       const char* sampleName)
{
    JobFence fence;
    ScheduleBatchedJobs(fence, systems, callback, nullptr, 0, nullptr, userData, marker, sampleName);
    if (fence.handle != 0)
        CompleteFenceInternal(fence);
}

void TransformChangeDispatch::ScheduleGetAndClearChangedAsIndexedBatchedJobs_Internal(
    JobFence& out, uint64_t systems, IndexedChangesCallback* callback, uint32_t jobLimit, FinalizeCallback* finalize,
    void* userData, profiling::Marker* marker, const char* sampleName)
{
    ScheduleBatchedJobs(out, systems, nullptr, callback, jobLimit, finalize, userData, marker, sampleName);
}

void TransformChangeDispatch::GetAndClearChangedAsIndexedBatchedJobs_Internal(uint64_t systems,
                                                                              IndexedChangesCallback* callback,
                                                                              uint32_t jobLimit, void* userData,
                                                                              profiling::Marker* marker,
                                                                              const char* sampleName)
{
    JobFence fence;
    ScheduleBatchedJobs(fence, systems, nullptr, callback, jobLimit, nullptr, userData, marker, sampleName);
    if (fence.handle != 0)
        CompleteFenceInternal(fence);
}

void TransformChangeDispatch::ScheduleGetAndClearChangedBatchGroup(GetAndClearChangedBatchGroup& group)
{
    BeginSample(&gTransformChangeSystem, "ScheduleGetAndClearChangedBatchGroup", nullptr);
    TransformChangeScanPlan plan;
    PrepareScheduling(plan, group.m_CombinedSystems);
    if (plan.blocks.empty())
    {
        for (GetAndClearChangedBatchGroup::BatchDesc& batch : group.m_Batches)
        {
            if (batch.finalize != nullptr)
                batch.finalize(batch.userData);
            ClearFenceWithoutSync(batch.fence);
        }
        ClearFenceWithoutSync(group.m_GroupFence);
        EndSample(&gTransformChangeSystem);
        return;
    }

    // The clearing job owns the blocks the batches share; it runs after all of them.
    TransformChangeJobData* clear =
        AllocateJobData(plan, group.m_CombinedSystems, m_HasChangedSystem, nullptr, nullptr);
    dynamic_array<JobFence> batchFences(kMemTempJobAlloc);
    batchFences.reserve(group.m_Batches.size());
    for (GetAndClearChangedBatchGroup::BatchDesc& batch : group.m_Batches)
    {
        if (!MightChangesExist(batch.systems))
        {
            if (batch.finalize != nullptr)
                batch.finalize(batch.userData);
            ClearFenceWithoutSync(batch.fence);
            continue;
        }
        TransformChangeJobData* data =
            AllocateSharedJobData(*clear, batch.systems, m_HasChangedSystem, batch.marker, batch.sampleName);
        data->callback = batch.callback;
        data->finalize = batch.finalize;
        data->userData = batch.userData;
        ScheduleJobForEachDependsInternal(batch.fence, &ScanAndHandleChangesJob, data,
                                          static_cast<unsigned>(data->jobCount), plan.dependency, &FinalizeJob);
        batchFences.push_back(batch.fence);
    }
    ScheduleMultiDependencyJob(group.m_GroupFence, batchFences.data(), static_cast<int>(batchFences.size()),
                               kMemTempJobAlloc);
    JobFence clearFence;
    ScheduleJobForEachDependsInternal(clearFence, &ClearJob, clear, static_cast<unsigned>(clear->jobCount),
                                      group.m_GroupFence, &FinalizeJob);
    SetHierarchyFencesAndClearConservativeCombinedSystemChanged(clearFence, group.m_CombinedSystems);
    EndSample(&gTransformChangeSystem);
}
