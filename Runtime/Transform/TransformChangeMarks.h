#pragma once
// What the transform writers do with a slot: store a local value, tell whether it changed, and mark
// the change systems interested in the kind of change on the slot and on its descendants. The
// masks of the kinds come from the change dispatch's cache. Main thread, fences completed.
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace TransformInternal
{
// The systems interested in one kind of change, in the order of g_ChangeMaskCache.
enum ChangeMaskKind
{
    kChangeLocalT,
    kChangeLocalR,
    kChangeLocalS,
    kChangeGlobalT,
    kChangeGlobalR,
    kChangeGlobalS,
};
uint64_t GetChangeMask(ChangeMaskKind kind);

// q / |q|, or the identity when its squared length is 1e-30 or less.
Quaternionf NormalizeRotation(const Quaternionf& rotation);

// Each stores the value and returns whether a component differs from the old one; a NaN always
// does. The rotation is stored normalised; a changed scale also updates the slot's scale kind.
bool StoreLocalPosition(TransformAccess access, const Vector3f& position);
bool StoreLocalRotation(TransformAccess access, const Quaternionf& rotation);
bool StoreLocalScale(TransformAccess access, const Vector3f& scale);

// ORs `self` into the slot's changed mask and `descendants` into those of the other slots of its
// subtree, each limited to the systems interested in that slot, and both into the hierarchy's
// combined mask.
void MarkChanged(TransformAccess access, uint64_t self, uint64_t descendants);
} // namespace TransformInternal
