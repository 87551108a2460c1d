#pragma once
// The operations that create, copy, link and free hierarchy slots. Main thread only, with the
// fences of the hierarchies involved completed. They keep the chains and the subtree counts
// consistent; binding the Transform components to their new slots and setting the copied slots'
// parent indices is the component's part.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

struct TransformHierarchy;

namespace TransformInternal
{
// One uncleared block under `label`: every slot free, chained 0, 1, ..., capacity - 1, with a
// zero changed mask. A capacity of 0 gives a hierarchy without slots, whose free chain is empty.
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity, MemLabelId label);
// Completes the fence and leaves the change dispatch's queue first. Null does nothing. The
// components keep their pointers: callers rebind or clear them beforehand.
void DestroyTransformHierarchy(TransformHierarchy* hierarchy);

// Copies the subtree of srcIndex into slots 0 to n - 1 of a freshly created dst, which must have
// room for it (a larger subtree is cut at dst's capacity, with an assertion). With applyMasks the interests are limited
// to interestMask and hierarchyInterestMask; every copied slot is then changed for the bits of its own changed mask or
// of changedMask that it is interested in.
void CopyTransformSubhierarchy(TransformHierarchy& src, uint32_t srcIndex, TransformHierarchy& dst,
                               uint64_t interestMask, uint64_t changedMask, uint32_t hierarchyInterestMask,
                               bool applyMasks);
// The same into free slots of dst, taken in free-chain order; dst must have as many free slots as
// the subtree has (without them the run ends at the last free slot, with an assertion). The run first..last is chained
// in depth-first order and cut off the free chain, but not yet linked into the chain in use.
void AddTransformSubhierarchy(TransformHierarchy& src, uint32_t srcIndex, TransformHierarchy& dst, uint32_t& outFirst,
                              uint32_t& outLast, uint64_t interestMask, uint64_t changedMask,
                              uint32_t hierarchyInterestMask, bool applyMasks);

// Links the run first..last into the chain in use right after slot `after`.
void InsertTransformThreadAfter(TransformHierarchy& hierarchy, uint32_t after, uint32_t first, uint32_t last);
// Cuts the run first..last out of the chain in use; the run keeps no links to its neighbours.
void UnlinkTransformThread(TransformHierarchy& hierarchy, uint32_t first, uint32_t last);
// Unlinks the subtree run first..last, clears its changed masks, pushes it in front of the free
// chain and takes its size off the counts of its parent chain.
void FreeTransformSubhierarchy(TransformHierarchy& hierarchy, uint32_t first, uint32_t last);
// Adds delta to the subtree count of index and of every slot up to the root (nothing for -1); a
// queued hierarchy's entry then reports the new transform count.
void UpdateDeepChildCountUpwards(TransformHierarchy& hierarchy, int32_t index, int32_t delta);

// The masks a clone is copied with: only the interests of permanent-interest systems carry over,
// and every clone starts changed for the has-changed system.
uint64_t GetCloneChangeSystemInterestsMask();
uint32_t GetCloneHierarchyChangeSystemInterestsMask();
uint64_t GetCloneChangeSystemChangesMask();
} // namespace TransformInternal
