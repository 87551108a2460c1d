// Inverses and the determinant of Matrix4x4f.
#include "Runtime/Math/Matrix4x4.h"

#include <xmmintrin.h>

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

// Inlined into both builds of the inverse below, which keep the whole work array in registers.
#define OXLEN_INVERSE_STEP __attribute__((always_inline)) inline

template <int kLane>
OXLEN_INVERSE_STEP __m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}

// One row of the elimination's 4x8 work array: the matrix row, then the identity row it becomes.
struct WorkRow
{
    __m128 left;
    __m128 right;
};

// Swaps the rows when the lower one is strictly larger in magnitude in column k. Branch-free (the
// pivot order of random matrices cannot be predicted): the lanes are exchanged through the masked
// difference of their bits.
template <int k>
OXLEN_INVERSE_STEP void OrderPair(WorkRow& upper, WorkRow& lower)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 swap =
        _mm_cmpgt_ps(_mm_andnot_ps(sign, Broadcast<k>(lower.left)), _mm_andnot_ps(sign, Broadcast<k>(upper.left)));
    const __m128 left = _mm_and_ps(_mm_xor_ps(upper.left, lower.left), swap);
    const __m128 right = _mm_and_ps(_mm_xor_ps(upper.right, lower.right), swap);
    upper.left = _mm_xor_ps(upper.left, left);
    lower.left = _mm_xor_ps(lower.left, left);
    upper.right = _mm_xor_ps(upper.right, right);
    lower.right = _mm_xor_ps(lower.right, right);
}

// Column k of rows k+1..3, in lanes 0.. (the lanes past them are never used).
template <int k>
OXLEN_INVERSE_STEP __m128 BelowPivot(const WorkRow (&rows)[4])
{
    if constexpr (k == 0)
    {
        const __m128 pair = _mm_unpacklo_ps(rows[1].left, rows[2].left); // r1[0], r2[0], r1[1], r2[1]
        return _mm_movelh_ps(pair, rows[3].left);                        // r1[0], r2[0], r3[0], r3[1]
    }
    else if constexpr (k == 1)
    {
        const __m128 pair = _mm_unpacklo_ps(rows[2].left, rows[3].left); // r2[0], r3[0], r2[1], r3[1]
        return _mm_movehl_ps(pair, pair);                                // r2[1], r3[1], r2[1], r3[1]
    }
    else
    {
        return Broadcast<2>(rows[3].left);
    }
}

// Pivots on column k and eliminates it from the rows below. The multipliers of all rows below
// come from one division: each lane is the same quotient a scalar elimination computes.
template <int k>
OXLEN_INVERSE_STEP void EliminateColumn(WorkRow (&rows)[4])
{
    // Bubble the largest magnitude up to row k, comparing from the bottom; ties keep the upper row.
    for (int i = 3; i > k; --i)
        OrderPair<k>(rows[i - 1], rows[i]);
    const __m128 multipliers = _mm_div_ps(BelowPivot<k>(rows), Broadcast<k>(rows[k].left));
    // Whole halves are updated: the left columns up to k are never read again. Identity columns
    // whose pivot-row value is 0 stay untouched, as in a scalar elimination that skips them (an
    // overflowing multiplier times 0 would be NaN).
    const __m128 rightUsed = _mm_cmpneq_ps(rows[k].right, _mm_setzero_ps());
    const auto eliminate = [&](WorkRow& row, __m128 m)
    {
        row.left = _mm_sub_ps(row.left, _mm_mul_ps(m, rows[k].left));
        row.right = _mm_sub_ps(row.right, _mm_and_ps(_mm_mul_ps(m, rows[k].right), rightUsed));
    };
    eliminate(rows[k + 1], Broadcast<0>(multipliers));
    if constexpr (k < 2)
        eliminate(rows[k + 2], Broadcast<1>(multipliers));
    if constexpr (k < 1)
        eliminate(rows[3], Broadcast<2>(multipliers));
}

// The diagonal of the eliminated matrix: the pivots, lane r from row r.
OXLEN_INVERSE_STEP __m128 Pivots(const WorkRow (&rows)[4])
{
    const __m128 upper = _mm_shuffle_ps(rows[0].left, rows[1].left, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128 lower = _mm_shuffle_ps(rows[2].left, rows[3].left, _MM_SHUFFLE(3, 3, 2, 2));
    return _mm_shuffle_ps(upper, lower, _MM_SHUFFLE(2, 0, 2, 0));
}

OXLEN_INVERSE_STEP bool InvertFull(const float* in, float* out)
{
    // The whole work array lives in registers; the input is read first, so out may be in. Every
    // lane computes exactly what a scalar elimination computes for its element.
    __m128 r0 = _mm_loadu_ps(in), r1 = _mm_loadu_ps(in + 4), r2 = _mm_loadu_ps(in + 8), r3 = _mm_loadu_ps(in + 12);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    WorkRow rows[4] = {{r0, _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)},
                       {r1, _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f)},
                       {r2, _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)},
                       {r3, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)}};
    EliminateColumn<0>(rows);
    EliminateColumn<1>(rows);
    EliminateColumn<2>(rows);

    // A zero pivot anywhere means the first zero pivot failed the elimination; what was computed
    // after it is dropped.
    const __m128 pivots = Pivots(rows);
    if (_mm_movemask_ps(_mm_cmpeq_ps(pivots, _mm_setzero_ps())) != 0)
    {
        WriteZero(out);
        return false;
    }

    // Back substitution, each lower row's contribution subtracted as soon as that row is final, and
    // the row then scaled by the reciprocal of its pivot. Each reciprocal depends on its pivot
    // only: all but the last are ready long before the rows they scale.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 reciprocals[4] = {
        _mm_div_ps(one, Broadcast<0>(rows[0].left)), _mm_div_ps(one, Broadcast<1>(rows[1].left)),
        _mm_div_ps(one, Broadcast<2>(rows[2].left)), _mm_div_ps(one, Broadcast<3>(rows[3].left))};
    __m128 x3 = _mm_mul_ps(rows[3].right, reciprocals[3]);
    __m128 x2 = _mm_sub_ps(rows[2].right, _mm_mul_ps(Broadcast<3>(rows[2].left), x3));
    x2 = _mm_mul_ps(x2, reciprocals[2]);
    __m128 x1 = _mm_sub_ps(rows[1].right, _mm_mul_ps(Broadcast<3>(rows[1].left), x3));
    x1 = _mm_sub_ps(x1, _mm_mul_ps(Broadcast<2>(rows[1].left), x2));
    x1 = _mm_mul_ps(x1, reciprocals[1]);
    __m128 x0 = _mm_sub_ps(rows[0].right, _mm_mul_ps(Broadcast<3>(rows[0].left), x3));
    x0 = _mm_sub_ps(x0, _mm_mul_ps(Broadcast<2>(rows[0].left), x2));
    x0 = _mm_sub_ps(x0, _mm_mul_ps(Broadcast<1>(rows[0].left), x1));
    x0 = _mm_mul_ps(x0, reciprocals[0]);

    // The rows of the inverse back to columns.
    _MM_TRANSPOSE4_PS(x0, x1, x2, x3);
    _mm_storeu_ps(out, x0);
    _mm_storeu_ps(out + 4, x1);
    _mm_storeu_ps(out + 8, x2);
    _mm_storeu_ps(out + 12, x3);
    return true;
}

// Built twice: with AVX's three-operand forms the work array fits the registers without the copies
// and spills of the two-operand SSE forms. Both run the same operations in the same order (no fused
// multiply-add), so their results are the same.
__attribute__((target("avx"))) bool InvertFullAvx(const float* in, float* out)
{
    return InvertFull(in, out);
}

bool InvertFullBaseline(const float* in, float* out)
{
    return InvertFull(in, out);
}
} // namespace

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Chosen on first use rather than by a loader-resolved function: resolvers run before the
    // sanitizers' runtimes are ready.
    static const bool s_HasAvx = __builtin_cpu_supports("avx");
    return s_HasAvx ? InvertFullAvx(in, out) : InvertFullBaseline(in, out);
}

namespace
{
__m128 YZX(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
}

__m128 ZXY(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2));
}

// a.yzx·b.zxy - a.zxy·b.yzx, the same products and order as Cross.
__m128 Cross3(__m128 a, __m128 b)
{
    return _mm_sub_ps(_mm_mul_ps(YZX(a), ZXY(b)), _mm_mul_ps(ZXY(a), YZX(b)));
}
} // namespace

bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    // Lane 3 of each column is the bottom row, which takes no part: it only reaches lanes that are
    // replaced below.
    const __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + 4), c = _mm_loadu_ps(in + 8);
    const __m128 t = _mm_loadu_ps(in + 12);

    // Lane-wise c.zxy·(b.yzx·a) - c.yzx·(b.zxy·a), summed (x + y) + z.
    const __m128 terms =
        _mm_sub_ps(_mm_mul_ps(ZXY(c), _mm_mul_ps(YZX(b), a)), _mm_mul_ps(YZX(c), _mm_mul_ps(ZXY(b), a)));
    alignas(16) float termLanes[4];
    _mm_store_ps(termLanes, terms);
    const float det = (termLanes[0] + termLanes[1]) + termLanes[2];
    if (double(det * det) < 1e-25)
    {
        WriteZero(out);
        return false;
    }

    // The rows of the inverse are the adjugate's, cross products of the columns, times 1/det.
    const __m128 invDet = _mm_set1_ps(1.0f / det);
    __m128 r0 = _mm_mul_ps(Cross3(b, c), invDet);
    __m128 r1 = _mm_mul_ps(Cross3(c, a), invDet);
    __m128 r2 = _mm_mul_ps(Cross3(a, b), invDet);
    __m128 r3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    // Translation -(inverse₃·t), row by row ((x + y) + z), then the bottom row's 1.
    const __m128 moved = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, Broadcast<0>(t)), _mm_mul_ps(r1, Broadcast<1>(t))),
                                    _mm_mul_ps(r2, Broadcast<2>(t)));
    const __m128 translation = _mm_xor_ps(moved, _mm_set1_ps(-0.0f));
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, _mm_movelh_ps(translation, _mm_unpackhi_ps(translation, _mm_set1_ps(1.0f))));
    return true;
}
