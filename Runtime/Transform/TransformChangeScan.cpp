#include "Runtime/Transform/TransformChangeScan.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
int32_t JobCountFor(int32_t blockCount)
{
    const int32_t workers = JobSystem::GetJobQueueWorkerThreadCount();
    return workers < blockCount ? workers + 1 : blockCount;
}

TransformChangeJobData* NewJobData(uint64_t systems, uint64_t hasChangedSystem, profiling::Marker* marker,
                                   const char* sampleName)
{
    TransformChangeJobData* data = OXLEN_NEW(TransformChangeJobData, kMemTempJobAlloc)();
    data->marker = marker != nullptr ? marker : &gTransformChangeSystem;
    data->sampleName = sampleName;
    data->systems = systems;
    data->transformClearMask = ~systems;
    data->hierarchyClearMask = ~(systems | hasChangedSystem);
    return data;
}

// Collects records and hands them on 1024 at a time.
template <typename Record, typename Flush>
class RecordBatch
{
public:
    explicit RecordBatch(Flush flush) : m_Flush(flush) {}
    ~RecordBatch()
    {
        if (m_Count != 0)
            m_Flush(m_Records, m_Count);
    }

    void Add(const Record& record)
    {
        m_Records[m_Count++] = record;
        if (m_Count == TransformChangeScan::kRecordBatchSize)
        {
            m_Flush(m_Records, m_Count);
            m_Count = 0;
        }
    }

private:
    Flush m_Flush;
    uint32_t m_Count = 0;
    Record m_Records[TransformChangeScan::kRecordBatchSize];
};

// Job j of J over B blocks takes q + 1 blocks when j < r and q blocks otherwise (q = B / J,
// r = B mod J), so the jobs tile the blocks in order.
template <bool Clear, typename Emit>
void ScanBlocks(const TransformChangeJobData& data, unsigned job, Emit& emit)
{
    const int32_t j = static_cast<int32_t>(job);
    const int32_t q = data.blockCount / data.jobCount;
    const int32_t r = data.blockCount % data.jobCount;
    const int32_t begin = j < r ? j * (q + 1) : r * (q + 1) + q * (j - r);
    const int32_t end = std::min(begin + (j < r ? q + 1 : q), data.blockCount);
    const uint64_t systems = data.systems;

    for (int32_t b = begin; b < end; ++b)
    {
        const TransformChangeScanBlock& block = data.blocks[b];
        TransformHierarchy& hierarchy = *block.hierarchy;
        if ((systems & hierarchy.combinedSystemChanged) == 0)
            continue;
        const uint32_t last = std::min(block.first + TransformChangeScan::kBlockSize, hierarchy.capacity);
        if (Clear && block.first == 0 && TransformChangeScan::kBlockSize >= hierarchy.capacity)
            hierarchy.combinedSystemChanged &= data.hierarchyClearMask;
        uint64_t* changed = hierarchy.systemChanged;
        for (uint32_t i = block.first; i < last; ++i)
        {
            const uint64_t old = changed[i];
            if (Clear)
                changed[i] = old & data.transformClearMask;
            if ((old & systems) != 0)
                emit(hierarchy, i, old & systems);
        }
    }
}

template <bool Clear, typename Record, typename Flush, typename MakeRecord>
void RunScanJob(void* userData, unsigned job, const char* name, Flush flush, MakeRecord makeRecord)
{
    const TransformChangeJobData& data = *static_cast<const TransformChangeJobData*>(userData);
    TransformChangeScan::BeginSample(data.marker, data.sampleName, name);
    {
        RecordBatch<Record, Flush> batch(flush);
        auto emit = [&](TransformHierarchy& hierarchy, uint32_t index, uint64_t systems)
        { batch.Add(makeRecord(hierarchy, index, systems)); };
        ScanBlocks<Clear>(data, job, emit);
    }
    TransformChangeScan::EndSample(data.marker);
}

TransformChange MakeChange(TransformHierarchy& hierarchy, uint32_t index, uint64_t systems)
{
    return TransformChange{TransformAccess{&hierarchy, index}, systems};
}

// Hands a batch to the query's callback, with the job's index for the indexed form.
template <bool Clear>
void RunCallbackJob(void* userData, unsigned job, const char* name)
{
    const TransformChangeJobData& data = *static_cast<const TransformChangeJobData*>(userData);
    auto flush = [&data, job](const TransformChange* changes, uint32_t count)
    {
        if (data.indexedCallback != nullptr)
            data.indexedCallback(data.userData, job, changes, count);
        else
            data.callback(data.userData, changes, count);
    };
    RunScanJob<Clear, TransformChange>(userData, job, name, flush, MakeChange);
}
} // namespace

TransformChangeJobData::TransformChangeJobData()
    : marker(nullptr), sampleName(nullptr), systems(0), transformClearMask(~uint64_t(0)),
      hierarchyClearMask(~uint64_t(0)), blocks(nullptr), blockCount(0), jobCount(0), changes(nullptr), changeCount(0),
      accesses(nullptr), accessCount(0), largeHierarchies(nullptr), largeHierarchyCount(0), userData(nullptr),
      callback(nullptr), indexedCallback(nullptr), finalize(nullptr), ownedBlocks(kMemTempJobAlloc),
      ownedLargeHierarchies(kMemTempJobAlloc)
{
}

TransformChangeScanPlan::TransformChangeScanPlan() : blocks(kMemTempJobAlloc), largeHierarchies(kMemTempJobAlloc) {}

namespace TransformChangeScan
{
TransformChangeJobData* AllocateJobData(TransformChangeScanPlan& plan, uint64_t systems, uint64_t hasChangedSystem,
                                        profiling::Marker* marker, const char* sampleName)
{
    TransformChangeJobData* data = NewJobData(systems, hasChangedSystem, marker, sampleName);
    data->ownedBlocks.swap(plan.blocks);
    data->ownedLargeHierarchies.swap(plan.largeHierarchies);
    data->blocks = data->ownedBlocks.data();
    data->blockCount = static_cast<int32_t>(data->ownedBlocks.size());
    data->largeHierarchies = data->ownedLargeHierarchies.data();
    data->largeHierarchyCount = static_cast<int32_t>(data->ownedLargeHierarchies.size());
    data->jobCount = JobCountFor(data->blockCount);
    return data;
}

TransformChangeJobData* AllocateSharedJobData(const TransformChangeJobData& owner, uint64_t systems,
                                              uint64_t hasChangedSystem, profiling::Marker* marker,
                                              const char* sampleName)
{
    TransformChangeJobData* data = NewJobData(systems, hasChangedSystem, marker, sampleName);
    data->blocks = owner.blocks;
    data->blockCount = owner.blockCount;
    data->jobCount = owner.jobCount;
    return data;
}

void ClearJob(void* data, unsigned jobIndex)
{
    const TransformChangeJobData& job = *static_cast<const TransformChangeJobData*>(data);
    BeginSample(job.marker, job.sampleName, "Clear");
    auto ignore = [](TransformHierarchy&, uint32_t, uint64_t) {};
    ScanBlocks<true>(job, jobIndex, ignore);
    EndSample(job.marker);
}

void GetAndClearTransformsJob(void* data, unsigned jobIndex)
{
    TransformChangeJobData& job = *static_cast<TransformChangeJobData*>(data);
    auto flush = [&job](const TransformAccessReadOnly* records, uint32_t count)
    {
        const int32_t at = job.accessCount.fetch_add(static_cast<int32_t>(count), std::memory_order_relaxed);
        memcpy(job.accesses + at, records, count * sizeof(*records));
    };
    auto makeRecord = [](TransformHierarchy& hierarchy, uint32_t index, uint64_t) {
        return TransformAccessReadOnly{&hierarchy, index};
    };
    RunScanJob<true, TransformAccessReadOnly>(data, jobIndex, "GetAndClearTransforms", flush, makeRecord);
}

void GetAndClearTransformChangesJob(void* data, unsigned jobIndex)
{
    TransformChangeJobData& job = *static_cast<TransformChangeJobData*>(data);
    auto flush = [&job](const TransformChange* records, uint32_t count)
    {
        const int32_t at = job.changeCount.fetch_add(static_cast<int32_t>(count), std::memory_order_relaxed);
        memcpy(job.changes + at, records, count * sizeof(*records));
    };
    RunScanJob<true, TransformChange>(data, jobIndex, "GetAndClearTransformChanges", flush, MakeChange);
}

void ScanAndClearAndHandleChangesJob(void* data, unsigned jobIndex)
{
    RunCallbackJob<true>(data, jobIndex, "ScanAndClear");
}

void ScanAndHandleChangesJob(void* data, unsigned jobIndex)
{
    RunCallbackJob<false>(data, jobIndex, "Scan");
}

void FinalizeJob(void* data)
{
    TransformChangeJobData* job = static_cast<TransformChangeJobData*>(data);
    BeginSample(job->marker, job->sampleName, "Finalize");
    for (int32_t i = 0; i < job->largeHierarchyCount; ++i)
        job->largeHierarchies[i]->combinedSystemChanged &= job->hierarchyClearMask;
    if (job->finalize != nullptr)
        job->finalize(job->userData);
    profiling::Marker* marker = job->marker;
    OXLEN_DELETE(job, kMemTempJobAlloc);
    EndSample(marker);
}

void BeginSample(profiling::Marker* marker, const char* sampleName, const char* ownName)
{
    if (marker == nullptr)
        marker = &gTransformChangeSystem;
    ProfilerMarkerData names[2];
    uint16_t count = 0;
    for (const char* name : {sampleName, ownName})
    {
        if (name != nullptr)
            names[count++] = ProfilerMarkerData{kOxlenProfilerMarkerDataTypeString, {}, 0, name};
    }
    profiler_emit(marker, kOxlenProfilerMarkerEventTypeBegin, count, names);
}

void EndSample(profiling::Marker* marker)
{
    profiler_end(marker != nullptr ? marker : &gTransformChangeSystem);
}
} // namespace TransformChangeScan
