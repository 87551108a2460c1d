#pragma once
// The draws built on Rand: uniform floats and integer ranges, and points and rotations for scripts and
// particles. Each draw takes its values from the generator in the order written.
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// [0, 1], both ends included.
inline float Random01(Rand& r)
{
    return Rand::GetFloatFromInt(r.Get());
}

// t·min + (1 - t)·max for t = Random01: between min and max in either order, both included (a draw of
// 1 gives min, of 0 gives max).
inline float RangedRandom(Rand& r, float min, float max)
{
    const float t = Random01(r);
    return t * min + (1.0f - t) * max;
}

// [min, max) when min < max, (max, min] when min > max (the spans taken as unsigned 32-bit values, so
// the full int range works); min == max returns min without drawing.
int RangedRandomImplInt32(Rand& r, int32_t min, int32_t max);

// A point inside the unit sphere (the surface included), uniformly distributed.
Vector3f RandomPointInsideUnitSphere(Rand& r);
// A point on the unit sphere, uniformly distributed.
Vector3f RandomUnitVector(Rand& r);
// A point inside the unit circle, uniformly distributed.
Vector2f RandomPointInsideUnitCircle(Rand& r);
// A normalised random quaternion with w >= 0 (not uniform over rotations); the identity when the
// candidate is shorter than 1e-5.
Quaternionf RandomQuaternion(Rand& r);
// A rotation uniformly distributed over all rotations, with w >= 0.
Quaternionf RandomQuaternionUniformDistribution(Rand& r);
