#include "Runtime/Geometry/Frustum.h"

#include <cmath>

#include "Runtime/Geometry/Sphere.h"

namespace
{
// Corner signs along R and U, and the step from each corner to the next around a face.
constexpr float kCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
constexpr float kEdgeSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

float SqrDistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float length = SqrMagnitude(ab);
    float t = length > 0.0f ? Dot(p - a, ab) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return SqrMagnitude(p - (a + ab * t));
}

// A side face of the folded frustum, spanned by (aMax, dMax) in the (a, d) plane and the b axis,
// which is perpendicular to it. Its interior is the region ratio <= t <= 1, |b| <= bMax * t; a point
// whose projection falls outside is nearer to an edge or another face (infinity is returned).
float SqrDistanceToSideFace(float a, float b, float d, float aMax, float bMax, float dMax, float ratio)
{
    const float t = (a * aMax + d * dMax) / (aMax * aMax + dMax * dMax);
    if (!(t >= ratio && t <= 1.0f && b <= bMax * t))
        return Vector3f::infinity;
    const float da = a - aMax * t;
    const float dd = d - dMax * t;
    return da * da + dd * dd;
}

int EdgeCount(const Frustum& f)
{
    return f.nearDistance > 0.0f ? 12 : 8;
}

// True when one of first's faces has every point of `points` on its outer side or on it.
bool HasSeparatingFace(const Frustum& first, const dynamic_array<Vector3f>& points)
{
    const Vector3f right = first.basis.GetColumn(0);
    const Vector3f up = first.basis.GetColumn(1);
    const Vector3f forward = first.basis.GetColumn(2);
    const Vector3f farCenter = first.origin + forward * first.farDistance;
    if (CheckProjection(points, farCenter, forward) == 1)
        return true;
    if (first.nearDistance > 0.0f &&
        CheckProjection(points, first.origin + forward * first.nearDistance, -forward) == 1)
        return true;

    const Vector3f axes[2] = {right, up};
    const float bounds[2] = {first.rightBound, first.upBound};
    for (int i = 0; i < 2; ++i)
    {
        for (float s : {-1.0f, 1.0f})
        {
            const Vector3f planePoint = farCenter + axes[i] * (s * bounds[i]);
            const Vector3f normal = axes[i] * (first.farDistance * s) - forward * bounds[i];
            if (CheckProjection(points, planePoint, normal) == 1)
                return true;
        }
    }
    return false;
}
} // namespace

Frustum::Frustum(const Vector3f& inOrigin, const Matrix3x3f& inBasis, float inRightBound, float inUpBound,
                 float inNearDistance, float inFarDistance, bool inPerspective)
    : origin(inOrigin), basis(inBasis), rightBound(inRightBound), upBound(inUpBound), nearDistance(inNearDistance),
      farDistance(inFarDistance), perspective(inPerspective)
{
}

void Frustum::ComputePoints(dynamic_array<Vector3f>& out) const
{
    const Vector3f right = basis.GetColumn(0);
    const Vector3f up = basis.GetColumn(1);
    const Vector3f forward = basis.GetColumn(2);
    const bool truncated = nearDistance > 0.0f;
    out.reserve(out.size() + (perspective && !truncated ? 5 : 8));
    for (float i : {-1.0f, 1.0f})
    {
        for (float j : {-1.0f, 1.0f})
        {
            const Vector3f side = right * (i * rightBound) + up * (j * upBound);
            if (!perspective)
            {
                out.push_back(origin + side);
                out.push_back(origin + side - forward * farDistance);
                continue;
            }
            const Vector3f farOffset = side + forward * farDistance;
            out.push_back(origin + farOffset);
            if (truncated)
                out.push_back(origin + farOffset * (nearDistance / farDistance));
        }
    }
    if (perspective && !truncated)
        out.push_back(origin);
}

float Frustum::SqrDistanceToPoint(const Vector3f& p) const
{
    // The frustum is symmetric about its R-D and U-D planes, so the point is folded into the quarter
    // x, y >= 0 and only the faces and the lateral edge of that quarter can hold the nearest point.
    const Vector3f rel = p - origin;
    const float x = std::fabs(Dot(rel, basis.GetColumn(0)));
    const float y = std::fabs(Dot(rel, basis.GetColumn(1)));
    const float z = Dot(rel, basis.GetColumn(2));
    const Vector3f folded(x, y, z);

    const float rMax = rightBound;
    const float uMax = upBound;
    const float dMax = farDistance;
    const float dMin = nearDistance > 0.0f ? nearDistance : 0.0f;
    const float ratio = dMin / dMax;
    const float rMin = rMax * ratio;
    const float uMin = uMax * ratio;

    // The far face is the widest section: beyond it its clamp is the nearest point.
    const float toFarFace = SqrMagnitude(folded - Vector3f(std::fmin(x, rMax), std::fmin(y, uMax), dMax));
    if (z >= dMax)
        return toFarFace;
    if (z >= dMin && x * dMax <= rMax * z && y * dMax <= uMax * z)
        return 0.0f;

    // Outside: the nearest of the boundary pieces. A pyramid's near face is its apex.
    float best = toFarFace;
    best = std::fmin(best, SqrMagnitude(folded - Vector3f(std::fmin(x, rMin), std::fmin(y, uMin), dMin)));
    best = std::fmin(best, SqrDistanceToSegment(folded, Vector3f(rMin, uMin, dMin), Vector3f(rMax, uMax, dMax)));
    best = std::fmin(best, SqrDistanceToSideFace(x, y, z, rMax, uMax, dMax, ratio));
    best = std::fmin(best, SqrDistanceToSideFace(y, x, z, uMax, rMax, dMax, ratio));
    return best;
}

bool Frustum::Intersect(const Sphere& s) const
{
    return s.m_Radius * s.m_Radius > SqrDistanceToPoint(s.m_Center);
}

bool Frustum::Intersect(const Frustum& other) const
{
    dynamic_array<Vector3f> points(kMemTempAlloc);
    dynamic_array<Vector3f> otherPoints(kMemTempAlloc);
    ComputePoints(points);
    other.ComputePoints(otherPoints);
    if (HasSeparatingFace(*this, otherPoints) || HasSeparatingFace(other, points))
        return false;

    // Only the other frustum's edge directions enter the axes; they are fetched once.
    Vector3f otherDirections[12];
    const int otherEdgeCount = EdgeCount(other);
    for (int j = 0; j < otherEdgeCount; ++j)
    {
        Vector3f otherPoint;
        GetFrustumEdge(other, j, otherPoint, otherDirections[j]);
    }
    const int edgeCount = EdgeCount(*this);
    for (int i = 0; i < edgeCount; ++i)
    {
        Vector3f point, direction;
        GetFrustumEdge(*this, i, point, direction);
        for (int j = 0; j < otherEdgeCount; ++j)
        {
            const Vector3f axis = Cross(direction, otherDirections[j]);
            const int side = CheckProjection(points, point, axis);
            const int otherSide = CheckProjection(otherPoints, point, axis);
            if (side != 0 && otherSide != 0 && side != otherSide)
                return false;
        }
    }
    return true;
}

void GetFrustumEdge(const Frustum& f, int index, Vector3f& point, Vector3f& direction)
{
    const Vector3f right = f.basis.GetColumn(0);
    const Vector3f up = f.basis.GetColumn(1);
    const int corner = index & 3;
    const Vector3f farOffset = right * (kCornerSigns[corner][0] * f.rightBound) +
                               up * (kCornerSigns[corner][1] * f.upBound) + f.basis.GetColumn(2) * f.farDistance;
    const float dx = kEdgeSteps[corner][0];
    const float dy = kEdgeSteps[corner][1];
    if (index < 4)
    {
        point = f.origin + farOffset;
        direction = farOffset;
    }
    else if (index < 8)
    {
        point = f.origin + farOffset;
        direction = right * (dx * f.rightBound) + up * (dy * f.upBound);
    }
    else
    {
        point = f.origin + farOffset * (f.nearDistance / f.farDistance);
        direction = right * dx + up * dy;
    }
}

int CheckProjection(const dynamic_array<Vector3f>& points, const Vector3f& planePoint, const Vector3f& normal)
{
    bool below = false;
    bool above = false;
    for (const Vector3f& p : points)
    {
        const float d = Dot(p - planePoint, normal);
        below |= d < 0.0f;
        above |= d > 0.0f;
        if (below && above)
            return 0;
    }
    return below ? -1 : 1;
}
