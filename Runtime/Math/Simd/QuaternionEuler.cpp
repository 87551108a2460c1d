#include "Runtime/Math/Simd/QuaternionEuler.h"

#include <cmath>

#include "Runtime/Math/MathConstants.h"

namespace math
{
const float kRotationOrderLUT[6][2][4] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, // XYZ
    {{1, 1, 1, 1}, {1, 1, -1, -1}}, // XZY
    {{1, -1, 1, 1}, {-1, 1, 1, 1}}, // YZX
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, // YXZ
    {{1, -1, 1, 1}, {1, 1, -1, 1}}, // ZXY
    {{1, -1, 1, 1}, {1, 1, 1, -1}}, // ZYX
};

namespace
{
// atan on [0, 1] by an odd polynomial (error below 7.5e-7 radians).
float AtanUnit(float t)
{
    const float t2 = t * t;
    return t * (0.99999946f +
                t2 * (-0.3332646f +
                      t2 * (0.19881524f +
                            t2 * (-0.13487266f + t2 * (0.08387136f + t2 * (-0.037013143f + t2 * 0.007862508f))))));
}

float Atan2(float y, float x)
{
    const float ay = std::fabs(y), ax = std::fabs(x);
    const float hi = ay > ax ? ay : ax;
    const float lo = ay > ax ? ax : ay;
    // atan2(0, 0) is 0, as the library's.
    float angle = hi > 0.0f ? AtanUnit(lo / hi) : 0.0f;
    if (ay > ax)
        angle = 0.5f * kPI - angle;
    if (x < 0.0f)
        angle = kPI - angle;
    return std::copysign(angle, y);
}

// asin of s clamped to [-1, 1], as the angle whose sine is s and cosine √(1 - s²).
float Asin(float s)
{
    s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
    return Atan2(s, std::sqrt(1.0f - s * s));
}

// Round half to even without a library call; floats of magnitude 2^23 or more are whole already.
float RoundHalfEven(float x)
{
    const float kWhole = 8388608.0f;
    const float a = std::fabs(x);
    if (!(a < kWhole))
        return x;
    return std::copysign((a + kWhole) - kWhole, x);
}

float WrapTowards(float angle, float hint)
{
    return angle + 360.0f * RoundHalfEven((hint - angle) / 360.0f);
}
} // namespace

float3 quatToEuler(const float4& q, RotationOrder order)
{
    const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
    // 2w·q and 2(y·x, z·y, x·z), which the regular formulas are built from.
    const float wx = 2.0f * w * x, wy = 2.0f * w * y, wz = 2.0f * w * z;
    const float yx = 2.0f * y * x, zy = 2.0f * z * y, xz = 2.0f * x * z;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float q3[3] = {x, y, z};

    // Per order the axes in the order they apply, and the sign of the middle angle. The middle sine
    // is 2·q_first·q_last + sign·2w·q_middle.
    struct Axes
    {
        int first, middle, last;
        float sign;
    };
    static const Axes kAxes[6] = {{0, 1, 2, -1.0f}, {0, 2, 1, 1.0f},  {1, 2, 0, -1.0f},
                                  {1, 0, 2, 1.0f},  {2, 0, 1, -1.0f}, {2, 1, 0, 1.0f}};
    if (unsigned(order) > unsigned(kOrderZYX))
        return float3();
    const Axes& axes = kAxes[order];
    const float s = 2.0f * q3[axes.first] * q3[axes.last] + axes.sign * (2.0f * w * q3[axes.middle]);

    float e[3];
    e[axes.middle] = axes.sign * Asin(s);
    if (s * s < 0.99999595f)
    {
        switch (order)
        {
            case kOrderXYZ:
                e[0] = Atan2(zy + wx, ww - xx - yy + zz);
                e[2] = Atan2(yx + wz, ww + xx - yy - zz);
                break;
            case kOrderXZY:
                e[1] = Atan2(wy - xz, ww + xx - yy - zz);
                e[0] = Atan2(wx - zy, ww - xx + yy - zz);
                break;
            case kOrderYZX:
                e[1] = Atan2(xz + wy, ww + xx - yy - zz);
                e[0] = Atan2(zy + wx, ww - xx + yy - zz);
                break;
            case kOrderYXZ:
                e[1] = Atan2(wy - xz, ww - xx - yy + zz);
                e[2] = Atan2(wz - yx, ww - xx + yy - zz);
                break;
            case kOrderZXY:
                e[2] = Atan2(yx + wz, ww - xx + yy - zz);
                e[1] = Atan2(xz + wy, ww - xx - yy + zz);
                break;
            default: // kOrderZYX
                e[0] = Atan2(wx - zy, ww - xx - yy + zz);
                e[2] = Atan2(wz - yx, ww + xx - yy - zz);
                break;
        }
        return float3(e[0], e[1], e[2]);
    }

    // Gimbal lock: the first-applied axis takes the whole rotation about the shared axis.
    const int first = axes.first;
    const int b = first == 0 ? 1 : 0;
    const int c = first == 2 ? 1 : 2;
    const float wb = 2.0f * w * q3[b], wc = 2.0f * w * q3[c];
    const float ab = 2.0f * q3[first] * q3[b], ac = 2.0f * q3[first] * q3[c];
    e[first] = Atan2(2.0f * (wb * ab + ac * wc), wb * wb + wc * wc - ac * ac - ab * ab);
    e[axes.last] = 0.0f;
    return float3(e[0], e[1], e[2]);
}

float3 closestEuler(const float3& euler, const float3& hint, RotationOrder order)
{
    const float h[3] = {hint.x(), hint.y(), hint.z()};
    const float in[3] = {euler.x(), euler.y(), euler.z()};
    int middle;
    switch (order)
    {
        case kOrderYXZ:
        case kOrderZXY:
            middle = 0;
            break;
        case kOrderXZY:
        case kOrderYZX:
            middle = 2;
            break;
        default:
            middle = 1;
            break;
    }

    // The same rotation as (x + 180, 180 - y, z + 180) for a middle y, and so on.
    float a[3], b[3];
    float distanceA = 0.0f, distanceB = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        a[i] = WrapTowards(in[i], h[i]);
        const float other = in[i] + 180.0f;
        b[i] = WrapTowards(i == middle ? -other : other, h[i]);
        distanceA += (a[i] - h[i]) * (a[i] - h[i]);
        distanceB += (b[i] - h[i]) * (b[i] - h[i]);
    }
    return distanceA <= distanceB ? float3(a[0], a[1], a[2]) : float3(b[0], b[1], b[2]);
}

float3 closestEuler(const float4& q, const float3& hint, RotationOrder order)
{
    // The angle between q and the hint's rotation: twice the arc sine of the vector part of the
    // normalised relative quaternion, so q and -q count as the same rotation.
    const float4 qh = eulerToQuat(hint * float3(kDeg2Rad), order);
    const float hx = qh.x(), hy = qh.y(), hz = qh.z(), hw = qh.w();
    const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
    const float rx = hw * x - hx * w - hy * z + hz * y;
    const float ry = hw * y - hy * w - hz * x + hx * z;
    const float rz = hw * z - hz * w - hx * y + hy * x;
    const float rw = hw * w + hx * x + hy * y + hz * z;
    const float lengthSq = rx * rx + ry * ry + rz * rz + rw * rw;
    const float vectorLength = lengthSq > 0.0f ? std::sqrt((rx * rx + ry * ry + rz * rz) / lengthSq) : 0.0f;
    if (2.0f * Asin(vectorLength) * kRad2Deg < 0.001f)
        return hint;

    const float3 radians = quatToEuler(q, order);
    const float degrees[3] = {radians.x() * kRad2Deg, radians.y() * kRad2Deg, radians.z() * kRad2Deg};
    float rounded[3];
    for (int i = 0; i < 3; ++i)
        rounded[i] = RoundHalfEven(degrees[i] * 1000.0f) / 1000.0f;
    return closestEuler(float3(rounded[0], rounded[1], rounded[2]), hint, order);
}
} // namespace math
