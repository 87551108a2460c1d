#pragma once
// Capsule: the points within m_Radius of the axis segment from m_Start to m_End; a plain value. A
// zero-length axis makes it a sphere.
#include "Runtime/Math/Vector3.h"

struct Capsule
{
    Vector3f m_Start;
    Vector3f m_End;
    float m_Radius;

    constexpr Capsule() : m_Start(), m_End(), m_Radius(0.0f) {}
    constexpr Capsule(const Vector3f& start, const Vector3f& end, float radius)
        : m_Start(start), m_End(end), m_Radius(radius)
    {
    }
};
