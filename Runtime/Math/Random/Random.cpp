#include "Runtime/Math/Random/Random.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;

// Quaternions are kept in the hemisphere w >= 0.
Quaternionf PositiveW(const Quaternionf& q)
{
    return q.w < 0.0f ? -q : q;
}
} // namespace

int RangedRandomImplInt32(Rand& r, int32_t min, int32_t max)
{
    if (min < max)
        return int32_t(uint32_t(min) + r.Get() % (uint32_t(max) - uint32_t(min)));
    if (min > max)
        return int32_t(uint32_t(min) - r.Get() % (uint32_t(min) - uint32_t(max)));
    return min;
}

Vector3f RandomPointInsideUnitSphere(Rand& r)
{
    const float z = 1.0f - 2.0f * Random01(r);
    const float theta = RangedRandom(r, 0.0f, kTwoPi);
    const float radius = std::sqrt(1.0f - z * z);
    const float scale = std::pow(Random01(r), 1.0f / 3.0f);
    return Vector3f(std::cos(theta) * radius * scale, std::sin(theta) * radius * scale, z * scale);
}

Vector3f RandomUnitVector(Rand& r)
{
    const float z = 1.0f - 2.0f * Random01(r);
    const float theta = RangedRandom(r, 0.0f, kTwoPi);
    const float radius = std::sqrt(1.0f - z * z);
    return Vector3f(std::cos(theta) * radius, std::sin(theta) * radius, z);
}

Vector2f RandomPointInsideUnitCircle(Rand& r)
{
    const float theta = RangedRandom(r, 0.0f, kTwoPi);
    const float radius = std::sqrt(RangedRandom(r, 0.0f, 1.0f));
    return Vector2f(std::cos(theta) * radius, std::sin(theta) * radius);
}

Quaternionf RandomQuaternion(Rand& r)
{
    Quaternionf q;
    q.x = 1.0f - 2.0f * Random01(r);
    q.y = 1.0f - 2.0f * Random01(r);
    q.z = 1.0f - 2.0f * Random01(r);
    q.w = 1.0f - 2.0f * Random01(r);
    const float length = Magnitude(q);
    if (length < Vector3f::epsilon)
        return Quaternionf::identity;
    return PositiveW(q / length);
}

Quaternionf RandomQuaternionUniformDistribution(Rand& r)
{
    const float u = RangedRandom(r, 0.0f, 1.0f);
    const float theta1 = RangedRandom(r, 0.0f, kTwoPi);
    const float theta2 = RangedRandom(r, 0.0f, kTwoPi);
    const float a = std::sqrt(1.0f - u), b = std::sqrt(u);
    return PositiveW(
        Quaternionf(a * std::sin(theta1), a * std::cos(theta1), b * std::sin(theta2), b * std::cos(theta2)));
}
