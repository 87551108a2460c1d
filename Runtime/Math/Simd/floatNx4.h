#pragma once
// math::floatNx4: four 4-component values in structure-of-arrays form, one float4 per component, so
// that lane k of x, y, z and w together are value k. Colours use x, y, z, w as r, g, b, a.
#include "Runtime/Math/Simd/float4.h"

namespace math
{
struct floatNx4
{
    float4 x, y, z, w;

    floatNx4() = default;
    floatNx4(const float4& inX, const float4& inY, const float4& inZ, const float4& inW)
        : x(inX), y(inY), z(inZ), w(inW)
    {
    }
};
} // namespace math
