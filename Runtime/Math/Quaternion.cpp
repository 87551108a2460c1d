#include "Runtime/Math/Quaternion.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Writes the rotation into a column-major matrix whose columns are `stride` floats apart.
void WriteRotation(const Quaternionf& q, float* m, int stride)
{
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    float* c0 = m;
    float* c1 = m + stride;
    float* c2 = m + 2 * stride;
    c0[0] = 1.0f - (q.y * y2 + q.z * z2);
    c0[1] = q.x * y2 + z2 * q.w;
    c0[2] = q.x * z2 - y2 * q.w;
    c1[0] = q.x * y2 - z2 * q.w;
    c1[1] = 1.0f - (q.z * z2 + q.x * x2);
    c1[2] = q.y * z2 + x2 * q.w;
    c2[0] = y2 * q.w + q.x * z2;
    c2[1] = q.y * z2 - x2 * q.w;
    c2[2] = 1.0f - (q.y * y2 + q.x * x2);
}

// m(r, c) is m[r + stride·c].
void ReadRotation(const float* m, int stride, Quaternionf& q)
{
    auto at = [m, stride](int r, int c) { return m[r + stride * c]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    if (trace > 0.0f)
    {
        const float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        const float f = 0.5f / root;
        q.x = (at(2, 1) - at(1, 2)) * f;
        q.y = (at(0, 2) - at(2, 0)) * f;
        q.z = (at(1, 0) - at(0, 1)) * f;
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (at(1, 1) > at(0, 0))
            i = 1;
        if (at(2, 2) > at(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float* component[3] = {&q.x, &q.y, &q.z};
        const float root = std::sqrt(at(i, i) - at(j, j) - at(k, k) + 1.0f);
        *component[i] = 0.5f * root;
        const float f = 0.5f / root;
        q.w = (at(k, j) - at(j, k)) * f;
        *component[j] = (at(j, i) + at(i, j)) * f;
        *component[k] = (at(k, i) + at(i, k)) * f;
    }
    q = Normalize(q);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation(q, m.m_Data, 3);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation(q, m.m_Data, 4);
    m.m_Data[3] = 0.0f;
    m.m_Data[7] = 0.0f;
    m.m_Data[11] = 0.0f;
    m.m_Data[12] = 0.0f;
    m.m_Data[13] = 0.0f;
    m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    ReadRotation(m.m_Data, 3, q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    ReadRotation(m.m_Data, 4, q);
}
