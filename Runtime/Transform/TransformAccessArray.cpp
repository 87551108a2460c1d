#include "Runtime/Transform/TransformAccessArray.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Transform/ScratchArray.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef TransformHierarchyChangeDispatch HierarchyDispatch;

struct TransformAccessArrayEntry
{
    TransformAccessArray* array;
    uint32_t userIndex;
};
typedef std::multimap<int32_t, TransformAccessArrayEntry, std::less<int32_t>,
                      stl_allocator<std::pair<const int32_t, TransformAccessArrayEntry>, kMemTransformId>>
    EntryMap;
typedef core::hash_set<int32_t> IDSet;

// Created on first use, freed with the class clean-up.
EntryMap* gInstanceIDToTransformAccessArrayEntry = nullptr;
IDSet* gInstanceIDsNeedingRepair = nullptr;

TransformHierarchyChangeSystemHandle s_ChangeHandle = -1;
TransformHierarchyChangeSystemHandle s_DestroyHandle = -1;
TransformHierarchyChangeSystemHandle s_ClearHandle = -1;

// Permutations up to this long stay on the stack.
constexpr uint32_t kStackPermutation = 499;
constexpr TransformAccess kNullHandle{nullptr, 0};

profiling::Marker s_SortMarker(profiling::kProfilerCategoryScripts, "TransformAccessArray.Sort", 0);

EntryMap& Entries()
{
    if (gInstanceIDToTransformAccessArrayEntry == nullptr)
        gInstanceIDToTransformAccessArrayEntry = OXLEN_NEW(EntryMap, kMemTransform)();
    return *gInstanceIDToTransformAccessArrayEntry;
}

IDSet& NeedingRepair()
{
    if (gInstanceIDsNeedingRepair == nullptr)
        gInstanceIDsNeedingRepair = OXLEN_NEW(IDSet, kMemTransform)(kMemTransform);
    return *gInstanceIDsNeedingRepair;
}

void CompleteIfSet(JobFence& fence)
{
    if (fence.handle != 0)
        CompleteFenceInternal(fence);
}

void SetArraySystems(TransformAccess access, bool interested)
{
    HierarchyDispatch& dispatch = *gTransformHierarchyChangeDispatch;
    dispatch.SetSystemInterested(access, s_ChangeHandle, interested);
    dispatch.SetSystemInterested(access, s_DestroyHandle, interested);
    dispatch.SetSystemInterested(access, s_ClearHandle, interested);
}

int32_t InstanceIDOf(TransformAccess access)
{
    const Transform* transform = access.hierarchy->transforms[access.index];
    return transform != nullptr ? transform->GetInstanceID() : 0;
}

bool operator<(TransformAccess a, TransformAccess b)
{
    return a.hierarchy != b.hierarchy ? std::less<const TransformHierarchy*>()(a.hierarchy, b.hierarchy)
                                      : a.index < b.index;
}

TransformAccess& SlotOf(TransformAccessArrayEntry entry)
{
    return entry.array->sortedTransformAccess[entry.array->userToSortedIndex[entry.userIndex]];
}

// The handle stored for a transform entering slot `userIndex`.
TransformAccess BindSlot(TransformAccessArray& array, uint32_t userIndex, Transform* transform)
{
    if (transform == nullptr)
        return kNullHandle;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return kNullHandle;
    Entries().emplace(transform->GetInstanceID(), TransformAccessArrayEntry{&array, userIndex});
    if (!gTransformHierarchyChangeDispatch->GetSystemInterested(access, s_ChangeHandle))
        SetArraySystems(access, true);
    return access;
}

// A dead slot whose transform waits for repair still has its entry: it goes with the slot, or
// the repair would write into a slot now used otherwise, or into a freed array.
void ForgetPendingRepair(TransformAccessArray& array, uint32_t userIndex)
{
    if (gInstanceIDsNeedingRepair == nullptr || gInstanceIDsNeedingRepair->empty())
        return;
    EntryMap& entries = Entries();
    for (const int32_t id : *gInstanceIDsNeedingRepair)
    {
        const auto range = entries.equal_range(id);
        for (auto it = range.first; it != range.second;)
            it = it->second.array == &array && it->second.userIndex == userIndex ? entries.erase(it) : std::next(it);
    }
}

void ClearTransformInternal(TransformAccessArray& array, uint32_t userIndex, uint32_t sortedIndex)
{
    TransformAccess& slot = array.sortedTransformAccess[sortedIndex];
    if (slot.hierarchy == nullptr)
    {
        ForgetPendingRepair(array, userIndex);
        return;
    }
    const int32_t id = InstanceIDOf(slot);
    EntryMap& entries = Entries();
    const auto range = entries.equal_range(id);
    size_t remaining = 0;
    for (auto it = range.first; it != range.second;)
    {
        if (it->second.array == &array && it->second.userIndex == userIndex)
            it = entries.erase(it);
        else
            ++it, ++remaining;
    }
    if (remaining == 0)
        SetArraySystems(slot, false);
    slot = kNullHandle;
}

void ClearAllSlots(TransformAccessArray& array)
{
    for (uint32_t user = 0; user < array.length; ++user)
        ClearTransformInternal(array, user, array.userToSortedIndex[user]);
}

// In slot order, each hierarchy that differs from the previous one.
void SyncAllTransformAccessUnsorted(TransformAccessArray& array)
{
    const TransformHierarchy* previous = nullptr;
    for (uint32_t i = 0; i < array.length; ++i)
    {
        TransformHierarchy* hierarchy = array.sortedTransformAccess[i].hierarchy;
        if (hierarchy == nullptr || hierarchy == previous)
            continue;
        CompleteIfSet(hierarchy->fence);
        previous = hierarchy;
    }
}

void AddTransformsInternal(TransformAccessArray& array, Transform* const* transforms, uint32_t count)
{
    if (array.capacity < array.length + count)
        SetTransformsCapacity(array, 2 * array.length + 2 * count);
    array.isDirtyForSorting = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = array.length + i;
        array.userToSortedIndex[index] = index;
        array.sortedToUserIndex[index] = index;
        array.sortedTransformAccess[index] = BindSlot(array, index, transforms[i]);
    }
    array.length += count;
}

// Writes `access` into every slot of the id and marks the arrays for sorting.
void WriteIntoEntries(int32_t id, TransformAccess access)
{
    const auto range = Entries().equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
    {
        SlotOf(it->second) = access;
        it->second.array->isDirtyForSorting = true;
    }
}

void TransformAccessChangeCallback(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteIntoEntries(InstanceIDOf(transforms[i]), transforms[i]);
}

// The slots become dead; with keepEntries the id waits for repair.
void DetachFromArrays(const TransformAccess* transforms, uint32_t count, bool keepEntries)
{
    EntryMap& entries = Entries();
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t id = InstanceIDOf(transforms[i]);
        if (entries.find(id) == entries.end())
            continue;
        SetArraySystems(transforms[i], false);
        WriteIntoEntries(id, kNullHandle);
        if (keepEntries)
            NeedingRepair().insert(id);
        else
            entries.erase(id);
    }
}

void TransformAccessDestroyCallback(const TransformAccess* transforms, uint32_t count)
{
    DetachFromArrays(transforms, count, false);
}

void TransformAccessClearCallback(const TransformAccess* transforms, uint32_t count)
{
    DetachFromArrays(transforms, count, true);
}

void InitializeTransformAccessArrays(void*)
{
    HierarchyDispatch& dispatch = *gTransformHierarchyChangeDispatch;
    s_ChangeHandle = dispatch.RegisterSystem("kTransformAccessArrayChangeHandle",
                                             HierarchyDispatch::kHierarchyInterestTransformAccess,
                                             &TransformAccessChangeCallback);
    s_DestroyHandle = dispatch.RegisterSystem("kTransformAccessArrayDestroyHandle",
                                              HierarchyDispatch::kHierarchyInterestDestruction,
                                              &TransformAccessDestroyCallback);
    s_ClearHandle = dispatch.RegisterSystem("kTransformAccessArrayClearHandle",
                                            HierarchyDispatch::kHierarchyInterestHierarchyClear,
                                            &TransformAccessClearCallback);
}

void CleanupTransformAccessArrays(void*)
{
    HierarchyDispatch& dispatch = *gTransformHierarchyChangeDispatch;
    dispatch.UnregisterSystem(s_ClearHandle);
    dispatch.UnregisterSystem(s_DestroyHandle);
    dispatch.UnregisterSystem(s_ChangeHandle);
    OXLEN_DELETE(gInstanceIDToTransformAccessArrayEntry, kMemTransform);
    gInstanceIDToTransformAccessArrayEntry = nullptr;
    OXLEN_DELETE(gInstanceIDsNeedingRepair, kMemTransform);
    gInstanceIDsNeedingRepair = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_TransformAccessArrayLifetime(&InitializeTransformAccessArrays,
                                                                   &CleanupTransformAccessArrays, 0);

// Job blocks of about length / maxJobBlockCount handles that never split a hierarchy; the leading
// null handles belong to none.
size_t ConfigureBlockRangesFromSortedTransforms(const TransformAccess* sorted, uint32_t count, uint32_t maxBlocks,
                                                BlockRange* ranges)
{
    uint32_t start = 0;
    while (start < count && sorted[start].hierarchy == nullptr)
        ++start;
    if (start == count || maxBlocks == 0)
        return 0;
    const uint32_t target = (count + maxBlocks - 1) / maxBlocks;
    size_t blocks = 0;
    while (start < count)
    {
        uint32_t end = std::min(count - 1, start + target - 1) + 1;
        while (end < count && sorted[end].hierarchy == sorted[end - 1].hierarchy)
            ++end;
        ranges[blocks++] = BlockRange{start, end - start, 0};
        start = end;
    }
    for (size_t i = 0; i < blocks; ++i)
        ranges[i].rangesTotal = blocks;
    return blocks;
}

void AppendFence(const TransformHierarchy* hierarchy, dynamic_array<JobFence>& fences)
{
    const JobFence& fence = hierarchy->fence;
    if (fence.handle == 0)
        return;
    if (!fences.empty() && fences.back().handle == fence.handle && fences.back().manual == fence.manual)
        return;
    fences.push_back(fence);
}
} // namespace

TransformAccessArray* CreateTransformAccessArray(uint32_t capacity, int32_t desiredJobCount)
{
    TransformAccessArray* array = OXLEN_NEW(TransformAccessArray, kMemDefault)();
    *array = TransformAccessArray{};
    ClearFenceWithoutSync(array->lastScheduledFence);
    array->desiredJobCount = desiredJobCount;
    if (capacity > 0)
        SetTransformsCapacity(*array, capacity);
    array->isDirtyForSorting = true;
    return array;
}

void DestroyTransformAccessArray(TransformAccessArray* array)
{
    if (array == nullptr)
        return;
    CompleteIfSet(array->lastScheduledFence);
    SyncAllTransformAccessUnsorted(*array);
    ClearAllSlots(*array);
    OXLEN_FREE(kMemDefault, array->dependencyHierarchies);
    OXLEN_DELETE(array, kMemDefault);
}

void SetTransformsCapacity(TransformAccessArray& array, uint32_t capacity)
{
    if (capacity < array.length || capacity == array.capacity)
        return;
    CompleteIfSet(array.lastScheduledFence);
    const uint32_t maxBlocks = capacity == 0            ? 0
                               : array.desiredJobCount > 0 ? uint32_t(array.desiredJobCount)
                                                           : uint32_t(CalculateJobCountWithMinIndicesPerJob(capacity, 32));

    // One block: the ranges first (8-byte words), then the pointers and handles, then the indices.
    const size_t rangeBytes = sizeof(BlockRange) * maxBlocks;
    const size_t hierarchyBytes = sizeof(TransformHierarchy*) * capacity;
    const size_t handleBytes = sizeof(TransformAccess) * capacity;
    const size_t indexBytes = sizeof(uint32_t) * capacity;
    uint8_t* block = static_cast<uint8_t*>(
        OXLEN_MALLOC(kMemDefault, hierarchyBytes + 2 * rangeBytes + handleBytes + 2 * indexBytes));
    TransformAccessArray next = array;
    next.dependencyHierarchies = reinterpret_cast<TransformHierarchy**>(block);
    next.dependencyRanges = reinterpret_cast<BlockRange*>(block + hierarchyBytes);
    next.jobBlockRanges = reinterpret_cast<BlockRange*>(block + hierarchyBytes + rangeBytes);
    next.sortedTransformAccess = reinterpret_cast<TransformAccess*>(block + hierarchyBytes + 2 * rangeBytes);
    next.userToSortedIndex = reinterpret_cast<uint32_t*>(block + hierarchyBytes + 2 * rangeBytes + handleBytes);
    next.sortedToUserIndex = next.userToSortedIndex + capacity;
    if (array.length > 0)
    {
        std::copy_n(array.sortedTransformAccess, array.length, next.sortedTransformAccess);
        std::copy_n(array.userToSortedIndex, array.length, next.userToSortedIndex);
        std::copy_n(array.sortedToUserIndex, array.length, next.sortedToUserIndex);
    }
    const size_t keptRanges = std::min<size_t>(array.jobBlockCount, maxBlocks);
    if (keptRanges > 0)
    {
        std::copy_n(array.jobBlockRanges, keptRanges, next.jobBlockRanges);
        std::copy_n(array.dependencyRanges, keptRanges, next.dependencyRanges);
    }
    // The dependency list is rebuilt by the next preparation.
    next.dependencyReserveCount = 0;
    next.jobBlockCount = 0;
    next.capacity = capacity;
    next.maxJobBlockCount = maxBlocks;
    next.isDirtyForSorting = true;
    if (array.dependencyHierarchies != nullptr)
        OXLEN_FREE(kMemDefault, array.dependencyHierarchies);
    array = next;
}

void SetTransforms(TransformAccessArray& array, Transform* const* transforms, uint32_t count)
{
    CompleteIfSet(array.lastScheduledFence);
    SyncAllTransformAccessUnsorted(array);
    ClearAllSlots(array);
    array.length = 0;
    AddTransformsInternal(array, transforms, count);
}

void AddTransform(TransformAccessArray& array, Transform* transform)
{
    CompleteIfSet(array.lastScheduledFence);
    AddTransformsInternal(array, &transform, 1);
}

void SetTransformAtUserIndex(TransformAccessArray& array, uint32_t index, Transform* transform)
{
    if (index >= array.length)
        return;
    const uint32_t sorted = array.userToSortedIndex[index];
    if (TransformHierarchy* hierarchy = array.sortedTransformAccess[sorted].hierarchy)
        CompleteIfSet(hierarchy->fence);
    CompleteIfSet(array.lastScheduledFence);
    ClearTransformInternal(array, index, sorted);
    array.sortedTransformAccess[sorted] = BindSlot(array, index, transform);
    array.isDirtyForSorting = true;
}

void RemoveTransformSwapBack(TransformAccessArray& array, uint32_t index)
{
    if (index >= array.length)
        return;
    CompleteIfSet(array.lastScheduledFence);
    const uint32_t lastUser = array.length - 1;
    Transform* moved = GetTransformAtUserIndex(array, lastUser);
    const uint32_t freedSorted = array.userToSortedIndex[lastUser];
    ClearTransformInternal(array, lastUser, freedSorted);
    if (index != lastUser)
        SetTransformAtUserIndex(array, index, moved);

    // The last sorted position moves into the one the last user slot left.
    const uint32_t lastSorted = array.length - 1;
    if (freedSorted != lastSorted)
    {
        array.sortedTransformAccess[freedSorted] = array.sortedTransformAccess[lastSorted];
        const uint32_t user = array.sortedToUserIndex[lastSorted];
        array.sortedToUserIndex[freedSorted] = user;
        array.userToSortedIndex[user] = freedSorted;
    }
    array.isDirtyForSorting = true;
    array.length -= 1;
}

Transform* GetTransformAtUserIndex(const TransformAccessArray& array, uint32_t index)
{
    if (index >= array.length)
        return nullptr;
    const TransformAccess access = array.sortedTransformAccess[array.userToSortedIndex[index]];
    return access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
}

void PrepareTransformAccessArray(TransformAccessArray& array)
{
    if (!array.isDirtyForSorting)
        return;
    const ProfilerMarkerScope sample(s_SortMarker);
    array.isDirtyForSorting = false;
    CompleteIfSet(array.lastScheduledFence);

    const uint32_t count = array.length;
    ScratchArray<uint32_t, kStackPermutation> order(count);
    for (uint32_t i = 0; i < count; ++i)
        order[i] = i;
    const TransformAccess* handles = array.sortedTransformAccess;
    std::sort(order.data(), order.data() + count, [handles](uint32_t a, uint32_t b) { return handles[a] < handles[b]; });
    {
        ScratchArray<TransformAccess, kStackPermutation / 4> handleCopy(count);
        ScratchArray<uint32_t, kStackPermutation> userCopy(count);
        std::copy_n(array.sortedTransformAccess, count, handleCopy.data());
        std::copy_n(array.sortedToUserIndex, count, userCopy.data());
        for (uint32_t i = 0; i < count; ++i)
        {
            array.sortedTransformAccess[i] = handleCopy[order[i]];
            array.sortedToUserIndex[i] = userCopy[order[i]];
            array.userToSortedIndex[array.sortedToUserIndex[i]] = i;
        }
    }

    array.jobBlockCount = ConfigureBlockRangesFromSortedTransforms(array.sortedTransformAccess, count,
                                                                   array.maxJobBlockCount, array.jobBlockRanges);
    uint32_t reserved = 0;
    for (size_t block = 0; block < array.jobBlockCount; ++block)
    {
        const BlockRange& range = array.jobBlockRanges[block];
        const uint32_t first = reserved;
        const TransformHierarchy* previous = nullptr;
        for (uint64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        {
            TransformHierarchy* hierarchy = array.sortedTransformAccess[i].hierarchy;
            if (hierarchy == nullptr || hierarchy == previous)
                continue;
            array.dependencyHierarchies[reserved++] = hierarchy;
            previous = hierarchy;
        }
        array.dependencyRanges[block] = BlockRange{first, reserved - first, array.jobBlockCount};
    }
    array.dependencyReserveCount = reserved;
}

void AddTransformJobDependencies(const TransformAccessArray& array, uint32_t block, dynamic_array<JobFence>& fences)
{
    if (block >= array.jobBlockCount)
        return;
    const BlockRange& range = array.dependencyRanges[block];
    for (uint64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        AppendFence(array.dependencyHierarchies[i], fences);
}

void AddTransformJobDependencies(const TransformAccessArray& array, dynamic_array<JobFence>& fences)
{
    for (uint32_t i = 0; i < array.dependencyReserveCount; ++i)
        AppendFence(array.dependencyHierarchies[i], fences);
}

void DidScheduleTransformJob(TransformAccessArray& array, const JobFence& fence)
{
    TransformChangeDispatch::gTransformChangeDispatch->DidScheduleTransformJob(fence, array.dependencyHierarchies,
                                                                              array.dependencyReserveCount);
    array.lastScheduledFence = fence;
}

void DidScheduleTransformJob(TransformAccessArray& array, const JobFence& fence, const JobFence* blockFences)
{
    for (size_t block = 0; block < array.jobBlockCount; ++block)
    {
        const BlockRange& range = array.dependencyRanges[block];
        if (range.rangeSize == 0)
            continue;
        TransformChangeDispatch::gTransformChangeDispatch->DidScheduleTransformJob(
            blockFences[block], array.dependencyHierarchies + range.startIndex, uint32_t(range.rangeSize));
    }
    array.lastScheduledFence = fence;
}

void RepairTransformAccessArrayEntriesAfterPrefabMerging()
{
    if (gInstanceIDsNeedingRepair == nullptr)
        return;
    EntryMap& entries = Entries();
    for (const int32_t id : *gInstanceIDsNeedingRepair)
    {
        if (entries.find(id) == entries.end())
            continue;
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        Transform* transform = object != nullptr && object->IsDerivedFrom<Transform>() ? static_cast<Transform*>(object)
                                                                                     : nullptr;
        const TransformAccess access = transform != nullptr ? transform->GetTransformAccess() : kNullHandle;
        if (access.hierarchy == nullptr)
        {
            entries.erase(id);
            continue;
        }
        SetArraySystems(access, true);
        WriteIntoEntries(id, access);
    }
    gInstanceIDsNeedingRepair->clear();
}

size_t CountTransformAccessArrayEntries(int32_t instanceID)
{
    return gInstanceIDToTransformAccessArrayEntry != nullptr ? gInstanceIDToTransformAccessArrayEntry->count(instanceID)
                                                             : 0;
}

size_t CountAllTransformAccessArrayEntries()
{
    return gInstanceIDToTransformAccessArrayEntry != nullptr ? gInstanceIDToTransformAccessArrayEntry->size() : 0;
}
