#include "Runtime/Math/OptimizedGradient.h"

#include "Runtime/Math/GradientPerceptualBlend.h"
#include "Runtime/Math/Simd/int4.h"
#include "Runtime/Math/Simd/reciprocal.h"

namespace
{
constexpr float kMinimumSpan = 0.000001f;

GradientMode ModeOf(const Gradient& gradient)
{
    if (gradient.m_Mode == kGradientModeFixed || gradient.m_Mode == kGradientModeBlend)
        return GradientMode(gradient.m_Mode);
    return kGradientModePerceptualBlend;
}

math::floatNx4 EvaluateSource(const Gradient& gradient, GradientMode mode, const math::float4& time)
{
    if (mode == kGradientModeFixed)
        return gradient.EvaluateHDR<kGradientModeFixed>(time);
    if (mode == kGradientModeBlend)
        return gradient.EvaluateHDR<kGradientModeBlend>(time);
    return gradient.EvaluateHDR<kGradientModePerceptualBlend>(time);
}

// Two rows of 16-bit lanes per four colours: colours 0 and 1, and colours 2 and 3, four channels each.
struct Wide
{
    __m128i low, high;
};

Wide Widen(__m128i bytes)
{
    const __m128i zero = _mm_setzero_si128();
    return Wide{_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
}

// c0 + floor(((c1 - c0)·w + 128) / 256) per channel, lane by lane weights w in 0..255. Written as
// (c0·256 + (c1 - c0)·w + 128) >> 8, whose value c0·(256 - w) + c1·w + 128 fits 16 bits unsigned, so
// the wrapping 16-bit arithmetic gives it exactly.
math::pix4 BlendBytes(uint32_t c0, uint32_t c1, const math::int4& w)
{
    const Wide a = Widen(_mm_set1_epi32(int32_t(c0)));
    const Wide b = Widen(_mm_set1_epi32(int32_t(c1)));
    // Each lane's weight in the four 16-bit slots of its colour.
    const __m128i w16 = _mm_packs_epi32(w.v, w.v);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    const Wide weight{_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
    const __m128i rounding = _mm_set1_epi16(128);
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(a.low, 8), _mm_mullo_epi16(_mm_sub_epi16(b.low, a.low), weight.low)),
                      rounding),
        8);
    const __m128i high =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(a.high, 8),
                                                   _mm_mullo_epi16(_mm_sub_epi16(b.high, a.high), weight.high)),
                                     rounding),
                       8);
    return math::pix4(_mm_packus_epi16(low, high));
}

// The fraction of the span before sample i that t has covered, before scaling.
math::float4 SpanOffset(const math::float4& time, float previous)
{
    return math::min(math::float4(1.0f), math::max(math::float4(0.0f), time - math::float4(previous)));
}
} // namespace

void OptimizedGradient::Initialize(const Gradient& gradient)
{
    const GradientMode mode = ModeOf(gradient);
    const int colorCount = gradient.m_NumColorKeys < Gradient::kMaxKeys ? gradient.m_NumColorKeys : Gradient::kMaxKeys;
    const int alphaCount = gradient.m_NumAlphaKeys < Gradient::kMaxKeys ? gradient.m_NumAlphaKeys : Gradient::kMaxKeys;

    float t[kMaxSamples];
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        t[n++] = Gradient::DecodeTime(gradient.m_ColorKeyTimes[i]);
    for (int i = 0; i < alphaCount; ++i)
        t[n++] = Gradient::DecodeTime(gradient.m_AlphaKeyTimes[i]);

    // Drop exact duplicates: each later equal time trades places with the last live entry.
    for (int i = 0; i < n; ++i)
    {
        for (int j = i + 1; j < n;)
        {
            if (t[j] == t[i])
            {
                t[j] = t[n - 1];
                --n;
            }
            else
                ++j;
        }
    }

    // Fixed mode samples each key just before its time, where the key's colour still holds.
    if (mode == kGradientModeFixed)
        for (int i = 0; i < n; ++i)
            t[i] -= 1.0f / 65535.0f;

    if (n < 2)
        ++n;
    else
    {
        int i = 0;
        while (i + 1 < n)
        {
            if (t[i] > t[i + 1])
            {
                const float swap = t[i];
                t[i] = t[i + 1];
                t[i + 1] = swap;
                if (i > 0)
                    --i;
            }
            else
                ++i;
        }
        // With 16 unique times the largest gives way to the end of the range.
        if (n < kMaxSamples)
            ++n;
    }
    t[n - 1] = 1.0f;
    count = uint32_t(n);
    for (int i = 0; i < kMaxSamples; ++i)
        times[i] = i < n ? t[i] : 1.0f;

    const int padded = (n + 3) & ~3;
    for (int group = 0; group < kMaxSamples; group += 4)
    {
        if (group >= padded)
        {
            // Never read by Evaluate; kept defined.
            for (int k = 0; k < 4; ++k)
            {
                colors[group + k] = 0;
                perceptualColors[group + k] = math::float4(0.0f);
            }
            continue;
        }
        const math::floatNx4 c = EvaluateSource(gradient, mode, math::load(times + group));
        math::store(math::convert_pix4(c), colors + group);
        alignas(16) float r[4], g[4], b[4], a[4];
        math::store(c.x, r);
        math::store(c.y, g);
        math::store(c.z, b);
        math::store(c.w, a);
        for (int k = 0; k < 4; ++k)
            perceptualColors[group + k] = mode == kGradientModePerceptualBlend
                                              ? gradient_srgb_to_oklab(math::float4(r[k], g[k], b[k], a[k]))
                                              : math::float4(0.0f);
    }

    invSpans[0] = 0.0f;
    for (int i = 1; i < kMaxSamples; ++i)
    {
        const float span = times[i] - times[i - 1];
        invSpans[i] = math::rcp(span > kMinimumSpan ? span : kMinimumSpan);
    }
}

template <GradientMode Mode>
math::pix4 OptimizedGradient::Evaluate(const math::float4& time) const
{
    const int n = int(count);
    math::pix4 result(colors[n - 1]);
    math::bool4 settled(false);
    // Fixed mode takes the colour of the first sample after t, the others blend toward it.
    for (int i = Mode == kGradientModeFixed ? 0 : 1; i < n; ++i)
    {
        const math::bool4 lanes = (time < math::float4(times[i])) & !settled;
        if (!math::any(lanes))
            continue;
        math::pix4 colour;
        if constexpr (Mode == kGradientModeFixed)
            colour = math::pix4(colors[i]);
        else if constexpr (Mode == kGradientModeBlend)
        {
            const math::float4 w = SpanOffset(time, times[i - 1]) * math::float4(invSpans[i]) * math::float4(255.0f);
            colour = BlendBytes(colors[i - 1], colors[i], math::convert_int4(w));
        }
        else
        {
            const math::float4 w = SpanOffset(time, times[i - 1]) * math::float4(invSpans[i]);
            colour = gradient_blend_perceptual_pix_oklab(perceptualColors[i - 1], perceptualColors[i], w);
        }
        result = math::select(result, colour, lanes);
        settled = settled | lanes;
        if (math::all(settled))
            break;
    }
    return result;
}

template math::pix4 OptimizedGradient::Evaluate<kGradientModeBlend>(const math::float4& time) const;
template math::pix4 OptimizedGradient::Evaluate<kGradientModeFixed>(const math::float4& time) const;
template math::pix4 OptimizedGradient::Evaluate<kGradientModePerceptualBlend>(const math::float4& time) const;
