#include "Runtime/Math/Quaternion.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RotationMatrix.h"

namespace
{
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
    const RotationMatrix r = RotationMatrixOf(q);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m.Get(row, c) = r.m[row][c];
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    m.SetTR(Vector3f::zero, q);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    ReadRotation(m.m_Data, 3, q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    ReadRotation(m.m_Data, 4, q);
}
