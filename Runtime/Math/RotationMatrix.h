#pragma once
// The rotation matrix of a quaternion as nine values, shared by QuaternionToMatrix and the TRS
// builders so that they compose it without a call; not meant for use outside Runtime/Math. The
// quaternion is taken by value and the result returned by value, so that the compiler keeps both in
// registers instead of reloading the input after each store to a matrix it might alias.
#include "Runtime/Math/Quaternion.h"

struct RotationMatrix
{
    // m[r][c].
    float m[3][3];
};

inline RotationMatrix RotationMatrixOf(Quaternionf q)
{
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    RotationMatrix r;
    r.m[0][0] = 1.0f - (q.y * y2 + q.z * z2);
    r.m[1][0] = q.x * y2 + z2 * q.w;
    r.m[2][0] = q.x * z2 - y2 * q.w;
    r.m[0][1] = q.x * y2 - z2 * q.w;
    r.m[1][1] = 1.0f - (q.z * z2 + q.x * x2);
    r.m[2][1] = q.y * z2 + x2 * q.w;
    r.m[0][2] = y2 * q.w + q.x * z2;
    r.m[1][2] = q.y * z2 - x2 * q.w;
    r.m[2][2] = 1.0f - (q.y * y2 + q.x * x2);
    return r;
}
