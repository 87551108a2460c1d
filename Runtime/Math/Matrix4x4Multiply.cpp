// Matrix products. The vectorised product computes each output column as
// ((lhs_col0·r_0j + lhs_col1·r_1j) + lhs_col2·r_2j) + lhs_col3·r_3j, which is the reference's
// summation order in every lane, so both give bit-identical results.
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Simd/float4.h"

void MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    const float* l = lhs.m_Data;
    const float* r = rhs.m_Data;
    const math::float4 c0 = math::load(l);
    const math::float4 c1 = math::load(l + 4);
    const math::float4 c2 = math::load(l + 8);
    const math::float4 c3 = math::load(l + 12);
    // Each rhs column is read completely before the output column over it is written, and lhs
    // sits in registers, so out may alias either input.
    for (int j = 0; j < 4; ++j)
    {
        const math::float4 column = math::load(r + 4 * j);
        const math::float4 result = ((c0 * math::swizzle<0, 0, 0, 0>(column) + c1 * math::swizzle<1, 1, 1, 1>(column)) +
                                     c2 * math::swizzle<2, 2, 2, 2>(column)) +
                                    c3 * math::swizzle<3, 3, 3, 3>(column);
        math::store(result, out.m_Data + 4 * j);
    }
}

void MultiplyMatrices4x4REF(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.Get(i, j) =
                ((lhs.Get(i, 0) * rhs.Get(0, j) + lhs.Get(i, 1) * rhs.Get(1, j)) + lhs.Get(i, 2) * rhs.Get(2, j)) +
                lhs.Get(i, 3) * rhs.Get(3, j);
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    Matrix4x4f product;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            product.Get(i, j) =
                (lhs.Get(i, 0) * rhs.Get(0, j) + lhs.Get(i, 1) * rhs.Get(1, j)) + lhs.Get(i, 2) * rhs.Get(2, j);
        product.Get(i, 3) =
            ((lhs.Get(i, 0) * rhs.Get(0, 3) + lhs.Get(i, 1) * rhs.Get(1, 3)) + lhs.Get(i, 2) * rhs.Get(2, 3)) +
            lhs.Get(i, 3);
    }
    out = product;
}

void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                       Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f baseA;
        MultiplyMatrices4x4REF(base, a[i], baseA);
        MultiplyMatrices4x4REF(baseA, b[i], out[i]);
    }
}
