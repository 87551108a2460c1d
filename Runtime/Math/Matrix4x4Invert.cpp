// Inverses and the determinant of Matrix4x4f.
#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/float4.h"

float Matrix4x4f::GetDeterminant() const
{
    // In double: a float evaluation of diag(1e20, 1e20, 1e-20, 1e-20) overflows in its 2x2 minors.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    const double s0 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const double s1 = m[0][0] * m[1][2] - m[0][2] * m[1][0];
    const double s2 = m[0][0] * m[1][3] - m[0][3] * m[1][0];
    const double s3 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const double s4 = m[0][1] * m[1][3] - m[0][3] * m[1][1];
    const double s5 = m[0][2] * m[1][3] - m[0][3] * m[1][2];
    const double c5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const double c4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double c3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double c2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double c1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double c0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    return float(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
}

namespace
{
void WriteZero(float* out)
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
}
} // namespace

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Row r of the work array: matrix row r, then identity row r. The input is copied first, so
    // out may be in.
    alignas(16) float work[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            work[r][c] = in[r + 4 * c];
            work[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    float* row[4] = {work[0], work[1], work[2], work[3]};

    for (int k = 0; k < 4; ++k)
    {
        // Bubble the largest magnitude of column k up to row k; ties keep the upper row.
        for (int i = 3; i > k; --i)
            if (std::fabs(row[i][k]) > std::fabs(row[i - 1][k]))
            {
                float* t = row[i];
                row[i] = row[i - 1];
                row[i - 1] = t;
            }
        const float pivot = row[k][k];
        if (pivot == 0.0f)
        {
            WriteZero(out);
            return false;
        }

        // Whole halves are updated: the left columns up to k are never read again. Identity columns
        // whose pivot-row value is 0 stay untouched, as in the scalar elimination (an overflowing
        // multiplier times 0 would be NaN).
        const math::float4 pivotLeft = math::load(row[k]);
        const math::float4 pivotRight = math::load(row[k] + 4);
        const math::bool4 rightUsed = pivotRight != math::float4(0.0f);
        for (int j = k + 1; j < 4; ++j)
        {
            const math::float4 m(row[j][k] / pivot);
            math::store(math::load(row[j]) - m * pivotLeft, row[j]);
            const math::float4 delta(_mm_and_ps((m * pivotRight).v, rightUsed.v));
            math::store(math::load(row[j] + 4) - delta, row[j] + 4);
        }
    }

    // Back substitution, each lower row's contribution subtracted as soon as that row is final.
    math::float4 result[4];
    for (int r = 3; r >= 0; --r)
    {
        math::float4 acc = math::load(row[r] + 4);
        for (int c = 3; c > r; --c)
            acc = acc - math::float4(row[r][c]) * result[c];
        result[r] = acc * math::float4(1.0f / row[r][r]);
    }
    for (int r = 0; r < 4; ++r)
    {
        alignas(16) float values[4];
        math::store(result[r], values);
        for (int c = 0; c < 4; ++c)
            out[r + 4 * c] = values[c];
    }
    return true;
}

bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    const Vector3f a(in[0], in[1], in[2]);
    const Vector3f b(in[4], in[5], in[6]);
    const Vector3f c(in[8], in[9], in[10]);
    const Vector3f t(in[12], in[13], in[14]);

    const float xTerm = c.z * (b.y * a.x) - c.y * (b.z * a.x);
    const float yTerm = c.x * (b.z * a.y) - c.z * (b.x * a.y);
    const float zTerm = c.y * (b.x * a.z) - c.x * (b.y * a.z);
    const float det = (xTerm + yTerm) + zTerm;
    if (double(det * det) < 1e-25)
    {
        WriteZero(out);
        return false;
    }

    // The rows of the inverse are the adjugate's: cross products of the columns over det.
    const float invDet = 1.0f / det;
    const Vector3f rows[3] = {Cross(b, c) * invDet, Cross(c, a) * invDet, Cross(a, b) * invDet};
    for (int r = 0; r < 3; ++r)
    {
        for (int col = 0; col < 3; ++col)
            out[r + 4 * col] = rows[r][col];
        out[r + 12] = -Dot(rows[r], t);
        out[3 + 4 * r] = 0.0f;
    }
    out[15] = 1.0f;
    return true;
}
