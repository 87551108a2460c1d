#pragma once
// The jobs of the change dispatch's queries. A query covers its hierarchies with blocks of 8192
// slots and splits them among at most workers + 1 jobs; jobs of one query work on disjoint blocks,
// so the per-slot masks need no lock. A hierarchy's combined mask is written only by the job whose
// block covers the whole hierarchy, or for larger hierarchies by FinalizeJob once every block is
// done. Records reach the output in batches of 1024, each reserved with one atomic add.
#include <atomic>
#include <cstdint>

#include "Runtime/Transform/TransformChangeDispatch.h"

struct TransformChangeScanBlock
{
    TransformHierarchy* hierarchy;
    uint32_t first; // the block covers [first, min(first + 8192, capacity))
};

// What a query scans: the blocks of the queued hierarchies whose changes meet its systems, those
// hierarchies that span several blocks, the transforms they hold and the fence to wait for.
struct TransformChangeScanPlan
{
    JobFence dependency;
    dynamic_array<TransformChangeScanBlock> blocks;
    dynamic_array<TransformHierarchy*> largeHierarchies;
    uint32_t reserveCount = 0;

    TransformChangeScanPlan();
};

struct TransformChangeJobData
{
    profiling::Marker* marker;
    const char* sampleName; // the caller's, may be null
    uint64_t systems;
    uint64_t transformClearMask;
    uint64_t hierarchyClearMask; // keeps the has-changed flag's bit: it is read per transform
    const TransformChangeScanBlock* blocks;
    int32_t blockCount;
    int32_t jobCount;
    TransformChange* changes;
    std::atomic<int32_t> changeCount;
    TransformAccessReadOnly* accesses;
    std::atomic<int32_t> accessCount;
    TransformHierarchy* const* largeHierarchies; // more than one block each
    int32_t largeHierarchyCount;
    void* userData;
    TransformChangeDispatch::ChangesCallback* callback;
    TransformChangeDispatch::IndexedChangesCallback* indexedCallback;
    TransformChangeDispatch::FinalizeCallback* finalize;
    // Set for the data that owns the arrays the others share.
    dynamic_array<TransformChangeScanBlock> ownedBlocks;
    dynamic_array<TransformHierarchy*> ownedLargeHierarchies;

    TransformChangeJobData();
};

namespace TransformChangeScan
{
constexpr uint32_t kBlockSize = 8192;
constexpr uint32_t kRecordBatchSize = 1024;

// Takes over the plan's arrays; the job count follows from the blocks and the job workers.
TransformChangeJobData* AllocateJobData(TransformChangeScanPlan& plan, uint64_t systems, uint64_t hasChangedSystem,
                                        profiling::Marker* marker, const char* sampleName);
// Scans the owner's blocks without owning them or finalizing its large hierarchies.
TransformChangeJobData* AllocateSharedJobData(const TransformChangeJobData& owner, uint64_t systems,
                                              uint64_t hasChangedSystem, profiling::Marker* marker,
                                              const char* sampleName);

void ClearJob(void* data, unsigned jobIndex);
void GetAndClearTransformsJob(void* data, unsigned jobIndex);
void GetAndClearTransformChangesJob(void* data, unsigned jobIndex);
void ScanAndClearAndHandleChangesJob(void* data, unsigned jobIndex);
void ScanAndHandleChangesJob(void* data, unsigned jobIndex);
// Clears the large hierarchies' combined masks, runs the finalize callback and frees the data.
void FinalizeJob(void* data);

// Samples of the queries and their jobs carry the caller's sample name (when given) and their own; a
// null marker stands for gTransformChangeSystem.
void BeginSample(profiling::Marker* marker, const char* sampleName, const char* ownName);
void EndSample(profiling::Marker* marker);
} // namespace TransformChangeScan
