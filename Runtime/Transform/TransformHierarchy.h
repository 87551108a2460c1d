#pragma once
// The numbers of the scene graph. Every root transform owns one TransformHierarchy: a single block
// holding the record and structure-of-arrays data with one slot per transform of the root's
// subtree. Slots in use form one chain in depth-first pre-order starting at slot 0 (the root);
// free slots form a second chain starting at firstFreeIndex, linked by the same two arrays.
// Transform components know their slot only through the {hierarchy, index} handle.
//
// No lock guards the arrays: jobs scheduled on a hierarchy leave their fence in `fence`, and the
// main thread completes it before it reads or writes. Only the main thread changes the structure.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The component that owns a slot; only the component reads through it.
class Transform;

// Local position, rotation and scale of one slot, as three 4-float vectors. The fourth floats of
// position and scale are written as 0 and never read.
struct alignas(16) TransformTRS
{
    Vector3f position;
    float positionW;
    Quaternionf rotation;
    Vector3f scale;
    float scaleW;
};
static_assert(sizeof(TransformTRS) == 48);
static_assert(offsetof(TransformTRS, rotation) == 16 && offsetof(TransformTRS, scale) == 32);

struct TransformHierarchy
{
    JobFence fence;         // the last job scheduled on the arrays; cleared when none
    uint32_t capacity;      // slots of every array
    int32_t firstFreeIndex; // -1 when every slot is in use
    TransformTRS* localTransforms;
    int32_t* parentIndices;         // -1 for the root slot
    uint32_t* deepChildCount;       // slots of the subtree, the slot itself included
    Transform** transforms;         // null once the component was detached or destroyed
    int32_t changeDispatchIndex;    // position in the change dispatch's queue, -1 when not queued
    uint64_t combinedSystemChanged; // a superset of the OR of all systemChanged entries
    uint64_t* systemChanged;        // 0 in every free slot
    uint64_t* systemInterested;
    uint64_t combinedSystemInterest; // a superset of the OR of all systemInterested entries; only grows
    uint32_t* hierarchySystemInterested;
    uint8_t* transformTypes; // TransformType flags of the slot's own local scale
    int32_t* nextIndices;    // next slot in depth-first order or in the free chain, -1 at the end
    int32_t* prevIndices;    // previous slot, -1 at the start
    MemLabelId memLabel;     // the label of the whole block
};

struct TransformAccessReadOnly
{
    const TransformHierarchy* hierarchy;
    uint32_t index;
};

struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;

    operator TransformAccessReadOnly() const { return {hierarchy, index}; }
};
