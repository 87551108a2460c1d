#pragma once
// The small operations the transform's scripting interface calls. Main thread.
#include <cstdint>

#include "Runtime/Math/Vector3.h"

class Transform;

// The text of the exception GetChild asks its caller to raise.
extern const char* const kTransformChildOutOfBoundsMessage;

// Keeps the world values when worldPositionStays, else the local ones.
bool SetParent(Transform* transform, Transform* parent, bool worldPositionStays);
// The child at index; null, with *exceptionMessage set, when index is outside the children.
Transform* GetChild(Transform* transform, int32_t index, const char** exceptionMessage);
// Makes every child a root keeping its world values; stops at the first child that cannot be
// detached.
void DetachChildren(Transform* transform);
// Turns the transform to look at a world position, with its up axis towards worldUp. Looking at
// its own position changes nothing.
void Internal_LookAt(Transform* transform, const Vector3f& worldPosition, const Vector3f& worldUp);
