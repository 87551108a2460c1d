#pragma once
// The scale kind of transforms: each slot stores the TransformType flags of its own local scale,
// and a transform's kind combines them up its parent chain. Renderers, colliders and particles
// choose their drawing and culling paths by it. Reads only the hierarchy; safe in jobs that own it.
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformHierarchy.h"

// The flags of the slot's local scale: 6 with an odd number of negative components (-0.0 counts),
// else 2 when the components differ by more than 0.0001, else 1 when each differs from 1 by more
// than 0.0001, else 0. A NaN component passes neither difference test.
uint8_t CalculateTransformType(TransformAccessReadOnly access);
// Stores the slot's flags after its local scale changed.
void OnScaleChangedCalculateTransformType(TransformAccess access);
// The slot's flags combined with every parent's: 1 and 2 accumulate, 4 keeps the parity of the
// negative scales, and 1 is dropped once 2 is set.
TransformType CalculateHierarchyTransformType(TransformAccessReadOnly access);
