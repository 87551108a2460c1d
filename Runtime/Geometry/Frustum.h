#pragma once
// Frustum: a solid pyramid or truncated pyramid given by its apex, orientation and extents. The
// light code bounds spot lights with it and asks which lights overlap (overlapping lights go into
// different layers). A plain value; every query is pure and may run on any thread.
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

struct Sphere;

class Frustum
{
public:
    // The apex.
    Vector3f origin;
    // Columns: the right axis R, the up axis U and the forward axis D, unit vectors.
    Matrix3x3f basis;
    // Half-sizes of the far face along R and U; the near face's are scaled by near / far.
    float rightBound;
    float upBound;
    // 0 or less makes a pyramid with its apex at origin.
    float nearDistance;
    float farDistance;
    // Only ComputePoints reads it (box corners when false); every other query treats the volume as a
    // pyramid or truncated pyramid.
    bool perspective;

    Frustum(const Vector3f& origin, const Matrix3x3f& basis, float rightBound, float upBound, float nearDistance,
            float farDistance, bool perspective);

    // Appends the corners. Perspective: per right sign (-, +) and up sign (-, +) the far corner,
    // followed by its near corner when nearDistance > 0; a pyramid's four far corners are followed by
    // the apex (5 points). Otherwise the box corners origin + R * ±rightBound + U * ±upBound, each
    // followed by itself minus D * farDistance (8 points).
    void ComputePoints(dynamic_array<Vector3f>& out) const;
    // The exact squared distance to the solid, 0 inside.
    float SqrDistanceToPoint(const Vector3f& p) const;
    // Touching does not intersect.
    bool Intersect(const Sphere& s) const;
    // Separating-plane test over both frusta's faces and the cross products of their edges.
    bool Intersect(const Frustum& other) const;
};

// Edge index (0..11) as a point on it and a direction: 0..3 the lateral edges, 4..7 the far face's,
// 8..11 the near face's. A pyramid has the first 8.
void GetFrustumEdge(const Frustum& f, int index, Vector3f& point, Vector3f& direction);
// The side of the plane through planePoint with this normal the points lie on: 0 when points lie
// strictly on both sides, -1 when some lie strictly below and none strictly above, else 1 (also for
// an empty set).
int CheckProjection(const dynamic_array<Vector3f>& points, const Vector3f& planePoint, const Vector3f& normal);
