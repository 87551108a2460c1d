// Point-array transforms. Contiguous, non-overlapping ranges of four or more points run four at a
// time: the points are transposed into x, y, z lanes, transformed as ((m_r0·x + m_r1·y) + m_r2·z)
// [+ m_r3] per lane, which is the one-by-one order, and transposed back.
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/floatNx3.h"

namespace
{
// Four packed points (twelve floats) to their x, y and z lanes.
math::floatNx3 LoadPoints4(const float* p)
{
    const __m128 p0 = _mm_loadu_ps(p);                                  // x0 y0 z0 x1
    const __m128 p1 = _mm_loadu_ps(p + 4);                              // y1 z1 x2 y2
    const __m128 p2 = _mm_loadu_ps(p + 8);                              // z2 x3 y3 z3
    const __m128 x23 = _mm_shuffle_ps(p1, p2, _MM_SHUFFLE(1, 1, 2, 2)); // x2 x2 x3 x3
    const __m128 y01 = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(0, 0, 1, 1)); // y0 y0 y1 y1
    const __m128 y23 = _mm_shuffle_ps(p1, p2, _MM_SHUFFLE(2, 2, 3, 3)); // y2 y2 y3 y3
    const __m128 z01 = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(1, 1, 2, 2)); // z0 z0 z1 z1
    return math::floatNx3(math::float4(_mm_shuffle_ps(p0, x23, _MM_SHUFFLE(2, 0, 3, 0))),
                          math::float4(_mm_shuffle_ps(y01, y23, _MM_SHUFFLE(2, 0, 2, 0))),
                          math::float4(_mm_shuffle_ps(z01, p2, _MM_SHUFFLE(3, 0, 2, 0))));
}

// The inverse of LoadPoints4.
void StorePoints4(const math::floatNx3& v, float* p)
{
    const __m128 xy01 = _mm_unpacklo_ps(v.x.v, v.y.v);                        // x0 y0 x1 y1
    const __m128 xy23 = _mm_unpackhi_ps(v.x.v, v.y.v);                        // x2 y2 x3 y3
    const __m128 z0x1 = _mm_shuffle_ps(v.z.v, xy01, _MM_SHUFFLE(2, 2, 0, 0)); // z0 z0 x1 x1
    const __m128 y1z1 = _mm_shuffle_ps(xy01, v.z.v, _MM_SHUFFLE(1, 1, 3, 3)); // y1 y1 z1 z1
    const __m128 z2x3 = _mm_shuffle_ps(v.z.v, xy23, _MM_SHUFFLE(2, 2, 2, 2)); // z2 z2 x3 x3
    const __m128 y3z3 = _mm_shuffle_ps(xy23, v.z.v, _MM_SHUFFLE(3, 3, 3, 3)); // y3 y3 z3 z3
    _mm_storeu_ps(p, _mm_shuffle_ps(xy01, z0x1, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(p + 4, _mm_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0)));
    _mm_storeu_ps(p + 8, _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0)));
}

bool Overlap(const Vector3f* in, const Vector3f* out, size_t count)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(in);
    const uintptr_t b = reinterpret_cast<uintptr_t>(out);
    const uintptr_t bytes = count * sizeof(Vector3f);
    return a < b + bytes && b < a + bytes;
}

template <bool kTranslate>
Vector3f TransformOne(const Matrix4x4f& m, const Vector3f& p)
{
    return kTranslate ? m.MultiplyPoint3(p) : m.MultiplyVector3(p);
}

template <bool kTranslate>
void TransformContiguous(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    size_t i = 0;
    if (count >= 4 && !Overlap(in, out, count))
    {
        math::float4 e[12];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                e[r * 4 + c] = math::float4(m.Get(r, c));
        const float* src = reinterpret_cast<const float*>(in);
        float* dst = reinterpret_cast<float*>(out);
        for (; i + 4 <= count; i += 4)
        {
            const math::floatNx3 p = LoadPoints4(src + 3 * i);
            math::floatNx3 result;
            math::float4* lanes[3] = {&result.x, &result.y, &result.z};
            for (int r = 0; r < 3; ++r)
            {
                math::float4 value = (e[r * 4] * p.x + e[r * 4 + 1] * p.y) + e[r * 4 + 2] * p.z;
                if (kTranslate)
                    value = value + e[r * 4 + 3];
                *lanes[r] = value;
            }
            StorePoints4(result, dst + 3 * i);
        }
    }
    for (; i < count; ++i)
        out[i] = TransformOne<kTranslate>(m, in[i]);
}

template <bool kTranslate>
void TransformStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                      size_t count)
{
    const char* src = reinterpret_cast<const char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        *reinterpret_cast<Vector3f*>(dst) = TransformOne<kTranslate>(m, *reinterpret_cast<const Vector3f*>(src));
}
} // namespace

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformContiguous<false>(m, in, out, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformContiguous<true>(m, in, out, count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}
