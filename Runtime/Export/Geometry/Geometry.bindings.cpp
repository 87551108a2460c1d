#include "Runtime/Export/Geometry/Geometry.bindings.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/PlaneSetCulling.h"
#include "Runtime/Geometry/ProjectionPlanes.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/ScriptingBindings.h"

static_assert(sizeof(Plane__) == sizeof(Plane));

namespace
{
using namespace Marshalling;

// bool Bounds.Contains(Vector3 point)
unsigned char Bounds_CUSTOM_Contains_Injected(const AABB& self, const Vector3f& point)
{
    return self.IsInside(point) ? 1 : 0;
}

// float Bounds.SqrDistance(Vector3 point)
float Bounds_CUSTOM_SqrDistance_Injected(const AABB& self, const Vector3f& point)
{
    return CalculateSqrDistance(point, self);
}

// static bool Bounds.IntersectRayAABB(Ray ray, Bounds bounds, out float dist): the entry distance,
// negative from inside.
unsigned char Bounds_CUSTOM_IntersectRayAABB_Injected(const Ray& ray, const AABB& bounds, float* distance)
{
    float entry = 0.0f;
    const bool hit = IntersectRayAABB(ray, bounds, &entry);
    if (distance != nullptr)
        *distance = entry;
    return hit ? 1 : 0;
}

// Vector3 Bounds.ClosestPoint(Vector3 point)
void Bounds_CUSTOM_ClosestPoint_Injected(const AABB& self, const Vector3f& point, Vector3f& ret)
{
    float sqrDistance = 0.0f;
    CalculateClosestPoint(point, self, ret, sqrDistance);
}

// static bool GeometryUtility.TestPlanesAABB(Plane[] planes, Bounds bounds)
unsigned char GeometryUtility_CUSTOM_TestPlanesAABB_Injected(ScriptingBackendNativeArrayPtrOpaque* planes_,
                                                             const AABB& bounds)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("TestPlanesAABB");
    bool result = false;
    {
        ArrayMarshaller<Plane__, Plane, false> planes;
        if (planes_ == nullptr)
            exception = Scripting::CreateArgumentNullException("planes");
        else
            planes.Marshal(planes_, &exception);
        if (!exception.IsSet())
        {
            const dynamic_array<Plane>& native = planes;
            result = TestPlanesAABB(native.empty() ? nullptr : native.data(), static_cast<int>(native.size()), bounds);
        }
    }
    RaiseIfSet(exception);
    return result ? 1 : 0;
}

// static void GeometryUtility.Internal_ExtractPlanes(Plane[] planes, Matrix4x4 worldToProjectionMatrix):
// fills the caller's six planes (left, right, bottom, top, near, far).
void GeometryUtility_CUSTOM_Internal_ExtractPlanes_Injected(ScriptingBackendNativeArrayPtrOpaque* planes_,
                                                            const Matrix4x4f& worldToProjection)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Internal_ExtractPlanes");
    {
        const ScriptingArrayPtr planes(planes_);
        if (planes == nullptr)
            exception = Scripting::CreateArgumentNullException("planes");
        else if (scripting_array_length_safe(planes) < 6)
            exception = Scripting::CreateArgumentException("Planes array must be of length 6.");
        else
            ExtractProjectionPlanes(worldToProjection, ArrayElements<Plane>(planes));
    }
    RaiseIfSet(exception);
}

// static Bounds GeometryUtility.Internal_CalculateBounds(Vector3[] positions, Matrix4x4 transform)
void GeometryUtility_CUSTOM_Internal_CalculateBounds_Injected(ScriptingBackendNativeArrayPtrOpaque* positions_,
                                                              const Matrix4x4f& transform, AABB& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Internal_CalculateBounds");
    {
        ArrayMarshaller<Vector3__, Vector3f, false> positions;
        if (positions_ == nullptr)
            exception = Scripting::CreateArgumentNullException("positions");
        else
            positions.Marshal(positions_, &exception);
        if (!exception.IsSet())
        {
            const dynamic_array<Vector3f>& points = positions;
            ret = CalculateAABBFromPositionArray(transform, points.data(), points.size());
        }
    }
    RaiseIfSet(exception);
}

const InternalCallEntry kBoundsBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Bounds::Contains_Injected", Bounds_CUSTOM_Contains_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Bounds::SqrDistance_Injected", Bounds_CUSTOM_SqrDistance_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Bounds::IntersectRayAABB_Injected", Bounds_CUSTOM_IntersectRayAABB_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Bounds::ClosestPoint_Injected", Bounds_CUSTOM_ClosestPoint_Injected),
};

const InternalCallEntry kGeometryUtilityBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.GeometryUtility::TestPlanesAABB_Injected",
                        GeometryUtility_CUSTOM_TestPlanesAABB_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.GeometryUtility::Internal_ExtractPlanes_Injected",
                        GeometryUtility_CUSTOM_Internal_ExtractPlanes_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.GeometryUtility::Internal_CalculateBounds_Injected",
                        GeometryUtility_CUSTOM_Internal_CalculateBounds_Injected),
};
} // namespace

InternalCallTable GetBoundsBindings()
{
    return MakeInternalCallTable(kBoundsBindings);
}

InternalCallTable GetGeometryUtilityBindings()
{
    return MakeInternalCallTable(kGeometryUtilityBindings);
}
