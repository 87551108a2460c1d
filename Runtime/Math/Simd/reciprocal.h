#pragma once
// Fast reciprocal and reciprocal square root: the processor's estimate instructions refined by Newton
// steps, for code that must stay free of divisions and square roots (the 3x3 decomposition, gradient
// spans). The estimate tables differ between processor makers, so results may differ in the last
// bits from one machine to another.
#include "Runtime/Math/Simd/float4.h"

namespace math
{
// 1/√x to about 2e-7 relative, by one Newton step from the estimate. The estimate is first scaled
// by 0.9999998 and capped at the largest float, so that x = 0 gives +infinity rather than NaN
// ((x·e)·e stays 0); +infinity, negative x and NaN give NaN.
inline float4 rsqrt(const float4& x)
{
    // min returns its second operand for NaN, so a NaN estimate (negative x) stays NaN.
    const float4 e = min(float4(3.40282347e+38f), float4(_mm_rsqrt_ps(x.v)) * float4(0.9999998f));
    return e * (float4(3.0000002f) - (x * e) * e) * float4(0.5f);
}

// 1/x to full float precision by two Newton steps. Where the steps give NaN (x = 0 or infinite)
// the raw estimate is kept: ±infinity for ±0, ±0 for ±infinity.
inline float4 rcp(const float4& x)
{
    const float4 r = float4(_mm_rcp_ps(x.v));
    const float4 r1 = r * (float4(2.0000005f) - x * r);
    const float4 r2 = r1 * (float4(2.0f) - x * r1);
    return select(r2, r, r2 != r2);
}

// The same on one value.
inline float rsqrt(float x)
{
    return rsqrt(float4(x)).x();
}
inline float rcp(float x)
{
    return rcp(float4(x)).x();
}
} // namespace math
