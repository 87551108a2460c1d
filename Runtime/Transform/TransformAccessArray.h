#pragma once
// TransformAccessArray: a script-owned list of transforms for parallel jobs. Each slot keeps the
// current handle of its transform while the transform moves in storage, and reads back as the
// null handle once it is destroyed or its hierarchy cleared. Before jobs are scheduled the handles
// are sorted by hierarchy and cut into job blocks that never split a hierarchy, each with the
// distinct hierarchies it touches, so that a block's job waits only for those hierarchies' fences
// and blocks of one schedule never write the same hierarchy.
//
// Main thread only. Jobs read `sortedTransformAccess` through their block's range; every change of
// the array first waits for `lastScheduledFence`. Indices are the script's (user) slot indices
// unless named sorted.
#include <cstddef>
#include <cstdint>

#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;

struct TransformAccessArray
{
    TransformHierarchy** dependencyHierarchies; // per block in order, its distinct hierarchies
    uint32_t dependencyReserveCount;
    BlockRange* dependencyRanges; // per block: its entries of dependencyHierarchies
    BlockRange* jobBlockRanges;   // per block: first sorted position and count
    size_t jobBlockCount;
    uint32_t maxJobBlockCount;
    uint32_t length;
    uint32_t capacity;
    int32_t desiredJobCount; // 0 or less: chosen from the capacity
    TransformAccess* sortedTransformAccess;
    uint32_t* userToSortedIndex;
    uint32_t* sortedToUserIndex;
    JobFence lastScheduledFence;
    bool isDirtyForSorting;
};

TransformAccessArray* CreateTransformAccessArray(uint32_t capacity, int32_t desiredJobCount);
// Waits for every hierarchy in the array first. Null does nothing.
void DestroyTransformAccessArray(TransformAccessArray* array);

// Ignored when below the length or unchanged.
void SetTransformsCapacity(TransformAccessArray& array, uint32_t capacity);
void SetTransforms(TransformAccessArray& array, Transform* const* transforms, uint32_t count);
// A null transform takes a slot holding the null handle.
void AddTransform(TransformAccessArray& array, Transform* transform);
void SetTransformAtUserIndex(TransformAccessArray& array, uint32_t index, Transform* transform);
// The last slot's transform moves into `index`.
void RemoveTransformSwapBack(TransformAccessArray& array, uint32_t index);
// Null for a slot holding the null handle.
Transform* GetTransformAtUserIndex(const TransformAccessArray& array, uint32_t index);

inline uint32_t GetTransformsLength(const TransformAccessArray& array)
{
    return array.length;
}
inline uint32_t GetTransformsCapacity(const TransformAccessArray& array)
{
    return array.capacity;
}
inline const TransformAccess* GetSortedTransformAccessPtr(const TransformAccessArray& array)
{
    return array.sortedTransformAccess;
}
inline const uint32_t* GetSortedToUserIndex(const TransformAccessArray& array)
{
    return array.sortedToUserIndex;
}
inline uint32_t GetDependencyReserveCount(const TransformAccessArray& array)
{
    return array.dependencyReserveCount;
}

// Sorts the handles and cuts the job blocks when something changed since the last preparation.
void PrepareTransformAccessArray(TransformAccessArray& array);
// The fences of the block's hierarchies (of all blocks without one), skipping cleared fences and
// repeats of the previous one.
void AddTransformJobDependencies(const TransformAccessArray& array, uint32_t block, dynamic_array<JobFence>& fences);
void AddTransformJobDependencies(const TransformAccessArray& array, dynamic_array<JobFence>& fences);
// Reports the job to the change dispatch as writing every dependency hierarchy (each block's with
// its own fence) and keeps `fence` as the array's last job.
void DidScheduleTransformJob(TransformAccessArray& array, const JobFence& fence);
void DidScheduleTransformJob(TransformAccessArray& array, const JobFence& fence, const JobFence* blockFences);

// Slots whose hierarchy was cleared are bound to their transforms' new handles; ids that no longer
// name a transform lose their entries.
void RepairTransformAccessArrayEntriesAfterPrefabMerging();
// The slots that name the transform, over all arrays.
size_t CountTransformAccessArrayEntries(int32_t instanceID);
size_t CountAllTransformAccessArrayEntries();
