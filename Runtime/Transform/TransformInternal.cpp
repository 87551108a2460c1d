#include "Runtime/Transform/TransformInternal.h"

#include <algorithm>
#include <cstddef>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Copies slot s of src into slot i of dst with the mask rule of both subtree copies.
void CopySlot(const TransformHierarchy& src, uint32_t s, TransformHierarchy& dst, uint32_t i, uint64_t interestMask,
              uint64_t changedMask, uint32_t hierarchyInterestMask, bool applyMasks)
{
    dst.localTransforms[i] = src.localTransforms[s];
    dst.transformTypes[i] = src.transformTypes[s];
    dst.deepChildCount[i] = src.deepChildCount[s];
    dst.transforms[i] = src.transforms[s];

    uint64_t interest = src.systemInterested[s];
    uint32_t hierarchyInterest = src.hierarchySystemInterested[s];
    if (applyMasks)
    {
        interest &= interestMask;
        hierarchyInterest &= hierarchyInterestMask;
    }
    const uint64_t changed = interest & (src.systemChanged[s] | changedMask);
    dst.systemInterested[i] = interest;
    dst.systemChanged[i] = changed;
    dst.hierarchySystemInterested[i] = hierarchyInterest;
    dst.combinedSystemInterest |= interest;
    dst.combinedSystemChanged |= changed;
}
} // namespace

namespace TransformInternal
{
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity, MemLabelId label)
{
    TransformHierarchy* hierarchy = nullptr;
    BatchAllocator batch;
    const int record = batch.Allocate(hierarchy, 1);
    batch.AllocateNested<TransformTRS>(record, offsetof(TransformHierarchy, localTransforms), capacity, 16);
    batch.AllocateNested<int32_t>(record, offsetof(TransformHierarchy, parentIndices), capacity);
    batch.AllocateNested<uint32_t>(record, offsetof(TransformHierarchy, deepChildCount), capacity);
    batch.AllocateNested<Transform*>(record, offsetof(TransformHierarchy, transforms), capacity);
    batch.AllocateNested<uint64_t>(record, offsetof(TransformHierarchy, systemChanged), capacity);
    batch.AllocateNested<uint64_t>(record, offsetof(TransformHierarchy, systemInterested), capacity);
    batch.AllocateNested<uint32_t>(record, offsetof(TransformHierarchy, hierarchySystemInterested), capacity);
    batch.AllocateNested<uint8_t>(record, offsetof(TransformHierarchy, transformTypes), capacity);
    batch.AllocateNested<int32_t>(record, offsetof(TransformHierarchy, nextIndices), capacity);
    batch.AllocateNested<int32_t>(record, offsetof(TransformHierarchy, prevIndices), capacity);
    (void)batch.Commit(label, BatchAllocator::kCommitUninitialized);

    ClearFenceWithoutSync(hierarchy->fence);
    hierarchy->capacity = capacity;
    // Without slots there is nothing to chain: slot 0 does not exist.
    hierarchy->firstFreeIndex = capacity == 0 ? -1 : 0;
    hierarchy->changeDispatchIndex = -1;
    hierarchy->combinedSystemChanged = 0;
    hierarchy->combinedSystemInterest = 0;
    hierarchy->memLabel = label;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        hierarchy->systemChanged[i] = 0;
        hierarchy->nextIndices[i] = i + 1 < capacity ? static_cast<int32_t>(i + 1) : -1;
        hierarchy->prevIndices[i] = static_cast<int32_t>(i) - 1;
    }
    return hierarchy;
}

void DestroyTransformHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    if (hierarchy->fence.handle != 0)
        CompleteFenceInternal(hierarchy->fence);
    TransformChangeDispatch::gTransformChangeDispatch->RemoveTransformHierarchy(*hierarchy);
    OXLEN_FREE(hierarchy->memLabel, hierarchy);
}

void CopyTransformSubhierarchy(TransformHierarchy& src, uint32_t srcIndex, TransformHierarchy& dst,
                               uint64_t interestMask, uint64_t changedMask, uint32_t hierarchyInterestMask,
                               bool applyMasks)
{
    // Only slots that exist are written: a subtree larger than dst is cut at its capacity.
    const uint32_t count = std::min(src.deepChildCount[srcIndex], dst.capacity);
    AssertMsg(count == src.deepChildCount[srcIndex], "the hierarchy has fewer slots than the subtree needs");
    AssertMsg(dst.firstFreeIndex == 0, "the subtree can only be copied into a fresh hierarchy");
    if (count == 0 || dst.firstFreeIndex != 0)
        return;
    const uint32_t last = count - 1;
    dst.firstFreeIndex = dst.nextIndices[last];
    if (dst.firstFreeIndex != -1)
        dst.prevIndices[dst.firstFreeIndex] = -1;
    dst.nextIndices[last] = -1;

    uint32_t s = srcIndex;
    for (uint32_t i = 0; i < count; ++i)
    {
        CopySlot(src, s, dst, i, interestMask, changedMask, hierarchyInterestMask, applyMasks);
        s = static_cast<uint32_t>(src.nextIndices[s]);
    }
}

void AddTransformSubhierarchy(TransformHierarchy& src, uint32_t srcIndex, TransformHierarchy& dst, uint32_t& outFirst,
                              uint32_t& outLast, uint64_t interestMask, uint64_t changedMask,
                              uint32_t hierarchyInterestMask, bool applyMasks)
{
    const uint32_t count = src.deepChildCount[srcIndex];
    uint32_t s = srcIndex;
    int32_t slot = dst.firstFreeIndex;
    int32_t last = -1;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Only free slots are written: without enough of them the run ends with the last one.
        AssertMsg(slot != -1, "the hierarchy has fewer free slots than the subtree needs");
        if (slot == -1)
            break;
        CopySlot(src, s, dst, static_cast<uint32_t>(slot), interestMask, changedMask, hierarchyInterestMask,
                 applyMasks);
        last = slot;
        slot = dst.nextIndices[slot];
        s = static_cast<uint32_t>(src.nextIndices[s]);
    }
    outFirst = static_cast<uint32_t>(dst.firstFreeIndex);
    outLast = static_cast<uint32_t>(last);
    if (last == -1)
        return;
    dst.firstFreeIndex = slot;
    if (slot != -1)
        dst.prevIndices[slot] = -1;
    dst.nextIndices[last] = -1;
}

void InsertTransformThreadAfter(TransformHierarchy& hierarchy, uint32_t after, uint32_t first, uint32_t last)
{
    const int32_t next = hierarchy.nextIndices[after];
    hierarchy.nextIndices[after] = static_cast<int32_t>(first);
    hierarchy.prevIndices[first] = static_cast<int32_t>(after);
    hierarchy.nextIndices[last] = next;
    if (next != -1)
        hierarchy.prevIndices[next] = static_cast<int32_t>(last);
}

void UnlinkTransformThread(TransformHierarchy& hierarchy, uint32_t first, uint32_t last)
{
    const int32_t previous = hierarchy.prevIndices[first];
    const int32_t next = hierarchy.nextIndices[last];
    hierarchy.prevIndices[first] = -1;
    if (previous != -1)
        hierarchy.nextIndices[previous] = next;
    hierarchy.nextIndices[last] = -1;
    if (next != -1)
        hierarchy.prevIndices[next] = previous;
}

void FreeTransformSubhierarchy(TransformHierarchy& hierarchy, uint32_t first, uint32_t last)
{
    const int32_t count = static_cast<int32_t>(hierarchy.deepChildCount[first]);
    const int32_t parent = hierarchy.parentIndices[first];
    UnlinkTransformThread(hierarchy, first, last);
    for (int32_t i = static_cast<int32_t>(first); i != -1; i = hierarchy.nextIndices[i])
        hierarchy.systemChanged[i] = 0;

    const int32_t free = hierarchy.firstFreeIndex;
    hierarchy.firstFreeIndex = static_cast<int32_t>(first);
    hierarchy.nextIndices[last] = free;
    if (free != -1)
        hierarchy.prevIndices[free] = static_cast<int32_t>(last);
    UpdateDeepChildCountUpwards(hierarchy, parent, -count);
}

void UpdateDeepChildCountUpwards(TransformHierarchy& hierarchy, int32_t index, int32_t delta)
{
    for (int32_t i = index; i != -1; i = hierarchy.parentIndices[i])
        hierarchy.deepChildCount[i] += static_cast<uint32_t>(delta);
    if (hierarchy.changeDispatchIndex != -1)
        TransformChangeDispatch::gTransformChangeDispatch->UpdateTransformCount(hierarchy);
}

uint64_t GetCloneChangeSystemInterestsMask()
{
    return TransformChangeDispatch::gTransformChangeDispatch->GetPermanentInterestSystems();
}

uint32_t GetCloneHierarchyChangeSystemInterestsMask()
{
    return gTransformHierarchyChangeDispatch->GetPermanentInterestSystems();
}

uint64_t GetCloneChangeSystemChangesMask()
{
    return TransformChangeDispatch::gTransformChangeDispatch->GetHasChangedSystemMask();
}
} // namespace TransformInternal
