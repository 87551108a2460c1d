#pragma once
// The vector library's Euler conversions, for animation, constraint and transform jobs over many
// bones: quaternions are float4 (x, y, z, w), Euler triples float3. These avoid standard-library
// trigonometry and branch only on the rotation order and the gimbal-lock test.
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Simd/float3.h"
#include "Runtime/Math/Simd/float4.h"

namespace math
{
// Per order, the signs that turn the axis quaternions into the order's product without branching:
// with t = Qz·Qx written as (sx·cz, sx·sz, cx·sz, cx·cz) over the half angles,
// q = cy·(t ∘ row[0]) + sy·(row[1] ∘ t.zwxy).
extern const float kRotationOrderLUT[6][2][4];

// Euler angles in radians to the quaternion of the order; an order outside 0..5 gives the identity.
inline float4 eulerToQuat(const float3& euler, RotationOrder order)
{
    if (unsigned(order) > unsigned(kOrderZYX))
        return float4(0.0f, 0.0f, 0.0f, 1.0f);
    const float hx = euler.x() * 0.5f, hy = euler.y() * 0.5f, hz = euler.z() * 0.5f;
    const float sx = __builtin_sinf(hx), cx = __builtin_cosf(hx);
    const float sz = __builtin_sinf(hz), cz = __builtin_cosf(hz);
    const float4 t(sx * cz, sx * sz, cx * sz, cx * cz);
    const float(&row)[2][4] = kRotationOrderLUT[order];
    return float4(__builtin_cosf(hy)) * (t * load(row[0])) +
           float4(__builtin_sinf(hy)) * (load(row[1]) * swizzle<2, 3, 0, 1>(t));
}

// Radians. At gimbal lock (the middle sine squared at least 0.99999595, within about 0.002 radians
// of ±π/2) the last-applied angle is 0. An order outside 0..5 gives (0, 0, 0).
float3 quatToEuler(const float4& q, RotationOrder order);

// Degrees: the representation of the rotation euler that lies closest to hint, among euler shifted
// by whole turns and the order's other Euler triple of the same rotation.
float3 closestEuler(const float3& euler, const float3& hint, RotationOrder order);
// Degrees: the Euler angles of q closest to hint; hint itself when it already describes q within
// 0.001°.
float3 closestEuler(const float4& q, const float3& hint, RotationOrder order);
} // namespace math
