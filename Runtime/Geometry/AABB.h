#pragma once
// Axis-aligned boxes, the engine's common currency for bounds. AABB is the centre and half-size
// form; MinMaxAABB the two-corner form used while accumulating points. Plain values usable on any
// thread.
#include "Runtime/Math/Vector3.h"

class AABB
{
public:
    Vector3f m_Center;
    // Half the size on each axis: zero on all axes is a point, +infinity on all axes is unbounded.
    Vector3f m_Extent;

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Both faces inclusive.
    bool IsInside(const Vector3f& p) const;
    // Corner i takes +extent on x when bit 0 of i is set, on y for bit 1 and on z for bit 2.
    void CalculateVertices(Vector3f out[8]) const;

    static const AABB zero;
};

inline constexpr AABB AABB::zero{};

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Empty: the minimum at +infinity and the maximum at -infinity, so any point encapsulated wins.
    constexpr MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinityVec) {}
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    // False exactly for the untouched empty box.
    bool IsValid() const { return m_Min != Vector3f::infinityVec; }
    // Inclusive on every axis.
    bool IsInside(const Vector3f& p) const;
};

// The point of box nearest to p and its squared distance; a point inside gives p itself and 0.
void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
// 0 for points inside.
float CalculateSqrDistance(const Vector3f& p, const AABB& box);
// Touching faces count as contained.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);
