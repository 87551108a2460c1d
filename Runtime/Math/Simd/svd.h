#pragma once
// The 3x3 singular value decomposition of the vector library, a = U·Σ·Vᵀ, and what it serves: the
// pseudo-inverse of matrices that may be singular (zero scale on an axis, degenerate skinning
// matrices) and the rotation of a matrix that also scales and shears. The decomposition does a fixed
// amount of work (five Jacobi sweeps, no convergence test) from multiplications, additions,
// comparisons and reciprocal square roots only, allocates nothing and is branch-free apart from its
// per-step selections, so it runs per renderer and per particle system inside jobs. Pure functions,
// safe on any thread. No input fails; NaN input propagates.
#include "Runtime/Math/Simd/float3x3.h"
#include "Runtime/Math/Simd/float4.h"

namespace math
{
// V·Σ⁺·Uᵀ: singular values whose magnitude is below 1e-6 contribute 0, so a zero or rank-deficient
// matrix gives zeros for the directions it loses.
float3x3 svdInverse(const float3x3& a);

// The rotation U·Vᵀ of the polar decomposition as a quaternion (x, y, z, w), not normalised again
// (its length is 1 to a few parts in a million, the precision of the fast reciprocal square root). For a rotation times
// a positive scale it is that rotation; a reflection gives a closest proper rotation (one axis turned half way round
// instead of mirrored); the zero matrix gives the fixed rotation the decomposition accumulates, deterministic but
// meaningless.
float4 svdRotation(const float3x3& a);
} // namespace math
