#include "Runtime/Geometry/ProjectionPlanes.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
Plane NormalizedPlane(float x, float y, float z, float w)
{
    const Vector3f normal(x, y, z);
    const float length = Magnitude(normal);
    return Plane(normal / length, w / length);
}
} // namespace

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane out[6])
{
    // Planes 2 * axis and 2 * axis + 1 are the lower and upper clip bounds on that axis.
    for (int axis = 0; axis < 3; ++axis)
    {
        out[2 * axis] = NormalizedPlane(m.Get(3, 0) + m.Get(axis, 0), m.Get(3, 1) + m.Get(axis, 1),
                                        m.Get(3, 2) + m.Get(axis, 2), m.Get(3, 3) + m.Get(axis, 3));
        out[2 * axis + 1] = NormalizedPlane(m.Get(3, 0) - m.Get(axis, 0), m.Get(3, 1) - m.Get(axis, 1),
                                            m.Get(3, 2) - m.Get(axis, 2), m.Get(3, 3) - m.Get(axis, 3));
    }
}
