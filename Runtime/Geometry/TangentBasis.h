#pragma once
// The two steps of mesh tangent generation: every triangle gives its three corners an
// angle-weighted tangent and binormal, the caller sums them per vertex (in double, as TangentInfo),
// and each vertex's sum is orthogonalised against its normal into a unit tangent with a handedness
// sign. Pure functions, callable on any thread.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

struct TangentInfo
{
    struct Vector3d
    {
        double x = 0.0, y = 0.0, z = 0.0;

        Vector3d& operator+=(const Vector3d& b)
        {
            x += b.x;
            y += b.y;
            z += b.z;
            return *this;
        }
    };

    Vector3d tangent;
    Vector3d binormal;

    TangentInfo& operator+=(const TangentInfo& b)
    {
        tangent += b.tangent;
        binormal += b.binormal;
        return *this;
    }
};
static_assert(sizeof(TangentInfo) == 48, "TangentInfo is six doubles");

// Corner i receives the triangle's UV-area-weighted unit tangent and binormal times its corner
// angle. Degenerate UVs (|det| < 1e-8) and non-finite input contribute zero.
void ComputeTriangleTangentBasis(const Vector3f p[3], const Vector2f uv[3], TangentInfo out[3]);

// xyz: the summed tangent made orthogonal to the unit `normal` and normalised; w: +1 or -1, the
// handedness of the summed binormal. Sums too close to the normal fall back to a frame built from
// the coordinate axes least aligned with it.
void OrthogonalizeTangent(const TangentInfo& sum, const Vector3f& normal, Vector4f& outTangent);
