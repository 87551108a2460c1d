#pragma once
// Fixed-seed random values and approximate comparisons for the math tests.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class MathRandom
{
public:
    explicit MathRandom(unsigned seed = 12345) : m_Engine(seed) {}

    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    Vector3f Vector(float lo = -10.0f, float hi = 10.0f)
    {
        return Vector3f(Range(lo, hi), Range(lo, hi), Range(lo, hi));
    }
    Quaternionf Rotation()
    {
        Quaternionf q(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1));
        return Normalize(q);
    }
    Matrix4x4f Matrix(float lo = -10.0f, float hi = 10.0f)
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = Range(lo, hi);
        return m;
    }

private:
    std::mt19937 m_Engine;
};

inline bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

inline void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    const float sign = Dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, tolerance);
    EXPECT_NEAR(actual.y * sign, expected.y, tolerance);
    EXPECT_NEAR(actual.z * sign, expected.z, tolerance);
    EXPECT_NEAR(actual.w * sign, expected.w, tolerance);
}
