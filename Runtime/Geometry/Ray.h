#pragma once
// Ray: an origin and a direction. The tests take the direction as unit length wherever they compare
// squared lengths, and report hits as distances along it. A plain value (24 bytes, the script layout).
#include "Runtime/Math/Vector3.h"

struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;

    constexpr Ray() = default;
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}
};
static_assert(sizeof(Ray) == 24, "Ray is an origin and a direction, packed");
