#pragma once
// math::float3x3: a 3x3 matrix as three float4 columns, the vector library's form of rotation and
// scale matrices. The fourth lane of each column is ignored on input and written as 0.
#include "Runtime/Math/Simd/float4.h"

namespace math
{
struct float3x3
{
    float4 c0, c1, c2;

    // The zero matrix.
    float3x3() = default;
    float3x3(const float4& column0, const float4& column1, const float4& column2)
        : c0(column0), c1(column1), c2(column2)
    {
    }
};
} // namespace math
