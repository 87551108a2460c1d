#pragma once
// Plane: a unit normal and an offset. The signed distance of p is dot(normal, p) + d, positive on the
// front side, which plane sets (camera frusta, caster volumes) treat as the kept one. A plain value
// with the layout scripts share (16 bytes).
#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float d;

    constexpr Plane() : normal(), d(0.0f) {}
    constexpr Plane(const Vector3f& inNormal, float inD) : normal(inNormal), d(inD) {}

    constexpr float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + d; }
};
static_assert(sizeof(Plane) == 16, "Plane is a normal and an offset, packed");
