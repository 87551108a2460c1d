#include "Runtime/Math/Gradient.h"

#include <cstring>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/GradientPerceptualBlend.h"

namespace
{
constexpr uint16_t kLastTime = 65535;
constexpr float kMinimumSpan = 0.000001f;

template <typename T>
void Swap(T& a, T& b)
{
    const T t = a;
    a = b;
    b = t;
}

// Stable exchange sort of the first count keys by time: a strictly smaller right neighbour is
// swapped in and the walk steps back one position. exchange swaps the keys' values.
template <typename Exchange>
void SortByTime(uint16_t* times, int count, Exchange exchange)
{
    int i = 0;
    while (i + 1 < count)
    {
        if (times[i + 1] < times[i])
        {
            Swap(times[i], times[i + 1]);
            exchange(i, i + 1);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }
}

void SwapColor(ColorRGBAf& a, ColorRGBAf& b)
{
    Swap(a.r, b.r);
    Swap(a.g, b.g);
    Swap(a.b, b.b);
}

// The four-lane equivalent of one key value.
math::float4 Splat(float v)
{
    return math::float4(v);
}

// u (time·65535) limited to the key times [first, last]; a NaN lane becomes first.
math::float4 ClampToKeys(const math::float4& u, const uint16_t* times, int count)
{
    return math::clamp(u, Splat(times[0]), Splat(times[count - 1]));
}

// For each lane, the first key index from `start` on whose time is at least u, visited in order:
// visit(index, lanes) receives the lanes that settle at index. The search is shared by the four lanes
// and ends once every lane has settled; after ClampToKeys the last key settles every lane.
template <typename Visit>
void ForEachSpan(const math::float4& u, const uint16_t* times, int count, int start, Visit visit)
{
    math::bool4 settled(false);
    for (int i = start; i < count; ++i)
    {
        const math::bool4 lanes = (u <= Splat(times[i])) & !settled;
        if (!math::any(lanes))
            continue;
        visit(i, lanes);
        settled = settled | lanes;
        if (math::all(settled))
            return;
    }
}

// The blend factor of u within the span ending at key i.
math::float4 SpanFactor(const math::float4& u, const uint16_t* times, int i)
{
    const float previous = times[i - 1];
    const float span = float(times[i]) - previous;
    return math::min((u - Splat(previous)) / Splat(span > kMinimumSpan ? span : kMinimumSpan), Splat(1.0f));
}

} // namespace

Gradient::Gradient()
    : m_Keys{ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)}, m_ColorKeyTimes{0, kLastTime},
      m_AlphaKeyTimes{0, kLastTime}, m_NumColorKeys(2), m_NumAlphaKeys(2), m_Mode(kGradientModeBlend),
      m_ColorSpace(kUninitializedColorSpace)
{
}

uint16_t Gradient::EncodeTime(float time)
{
    const float clamped = time > 0.0f ? (time < 1.0f ? time : 1.0f) : 0.0f;
    return uint16_t(clamped * 65535.0f + 0.5f);
}

void Gradient::SetColorKeys(const ColorKey* keys, unsigned count)
{
    const int n = count < unsigned(kMaxKeys) ? int(count) : kMaxKeys;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorKeyTimes[i] = EncodeTime(keys[i].time);
    }
    m_NumColorKeys = uint8_t(n);
    SortByTime(m_ColorKeyTimes, n, [this](int a, int b) { SwapColor(m_Keys[a], m_Keys[b]); });
    ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const AlphaKey* keys, unsigned count)
{
    const int n = count < unsigned(kMaxKeys) ? int(count) : kMaxKeys;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaKeyTimes[i] = EncodeTime(keys[i].time);
    }
    m_NumAlphaKeys = uint8_t(n);
    SortByTime(m_AlphaKeyTimes, n, [this](int a, int b) { Swap(m_Keys[a].a, m_Keys[b].a); });
    ValidateAlphaKeys();
}

void Gradient::SetKeys(const ColorKey* colorKeys, unsigned colorCount, const AlphaKey* alphaKeys, unsigned alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorKeyTimes[0] = 0;
    m_ColorKeyTimes[1] = kLastTime;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaKeyTimes[0] = 0;
    m_AlphaKeyTimes[1] = kLastTime;
}

bool Gradient::operator==(const Gradient& other) const
{
    if (m_Mode != other.m_Mode || m_NumColorKeys != other.m_NumColorKeys || m_NumAlphaKeys != other.m_NumAlphaKeys ||
        m_ColorSpace != other.m_ColorSpace)
        return false;
    const size_t colorCount = m_NumColorKeys < kMaxKeys ? m_NumColorKeys : kMaxKeys;
    const size_t alphaCount = m_NumAlphaKeys < kMaxKeys ? m_NumAlphaKeys : kMaxKeys;
    const size_t entryCount = colorCount > alphaCount ? colorCount : alphaCount;
    return std::memcmp(m_ColorKeyTimes, other.m_ColorKeyTimes, colorCount * sizeof(uint16_t)) == 0 &&
           std::memcmp(m_AlphaKeyTimes, other.m_AlphaKeyTimes, alphaCount * sizeof(uint16_t)) == 0 &&
           std::memcmp(m_Keys, other.m_Keys, entryCount * sizeof(ColorRGBAf)) == 0;
}

template <GradientMode Mode>
math::floatNx4 Gradient::EvaluateHDR(const math::float4& time) const
{
    math::floatNx4 result(Splat(1.0f), Splat(1.0f), Splat(1.0f), Splat(1.0f));
    const math::float4 u = time * Splat(65535.0f);
    // Counts above the array size only come from unchecked writes; they are read as the maximum.
    const int colorCount = m_NumColorKeys < kMaxKeys ? m_NumColorKeys : kMaxKeys;
    const int alphaCount = m_NumAlphaKeys < kMaxKeys ? m_NumAlphaKeys : kMaxKeys;

    if (colorCount >= 2)
    {
        const uint16_t* times = m_ColorKeyTimes;
        const math::float4 uc = ClampToKeys(u, times, colorCount);
        // A fixed key's colour holds up to and including its own time, so the search starts at key 0.
        ForEachSpan(uc, times, colorCount, Mode == kGradientModeFixed ? 0 : 1,
                    [&](int i, const math::bool4& lanes)
                    {
                        math::floatNx3 rgb;
                        if constexpr (Mode == kGradientModeFixed)
                            rgb = math::floatNx3(Splat(m_Keys[i].r), Splat(m_Keys[i].g), Splat(m_Keys[i].b));
                        else if constexpr (Mode == kGradientModeBlend)
                        {
                            const math::float4 f = SpanFactor(uc, times, i);
                            const ColorRGBAf& a = m_Keys[i - 1];
                            const ColorRGBAf& b = m_Keys[i];
                            rgb = math::floatNx3(Splat(a.r) + (Splat(b.r) - Splat(a.r)) * f,
                                                 Splat(a.g) + (Splat(b.g) - Splat(a.g)) * f,
                                                 Splat(a.b) + (Splat(b.b) - Splat(a.b)) * f);
                        }
                        else
                            rgb = gradient_blend_perceptual_rgb(m_Keys[i - 1], m_Keys[i], SpanFactor(uc, times, i),
                                                                m_ColorSpace == kLinearColorSpace);
                        result.x = math::select(result.x, rgb.x, lanes);
                        result.y = math::select(result.y, rgb.y, lanes);
                        result.z = math::select(result.z, rgb.z, lanes);
                    });
    }

    if (alphaCount >= 2)
    {
        const uint16_t* times = m_AlphaKeyTimes;
        const math::float4 ua = ClampToKeys(u, times, alphaCount);
        // Alpha is never blended perceptually.
        ForEachSpan(ua, times, alphaCount, Mode == kGradientModeFixed ? 0 : 1,
                    [&](int i, const math::bool4& lanes)
                    {
                        math::float4 alpha;
                        if constexpr (Mode == kGradientModeFixed)
                            alpha = Splat(m_Keys[i].a);
                        else
                            alpha = Splat(m_Keys[i - 1].a) +
                                    (Splat(m_Keys[i].a) - Splat(m_Keys[i - 1].a)) * SpanFactor(ua, times, i);
                        result.w = math::select(result.w, alpha, lanes);
                    });
    }
    return result;
}

template math::floatNx4 Gradient::EvaluateHDR<kGradientModeBlend>(const math::float4& time) const;
template math::floatNx4 Gradient::EvaluateHDR<kGradientModeFixed>(const math::float4& time) const;
template math::floatNx4 Gradient::EvaluateHDR<kGradientModePerceptualBlend>(const math::float4& time) const;

namespace
{
math::floatNx4 EvaluateByMode(const Gradient& gradient, const math::float4& time)
{
    if (gradient.m_Mode == kGradientModeFixed)
        return gradient.EvaluateHDR<kGradientModeFixed>(time);
    if (gradient.m_Mode == kGradientModeBlend)
        return gradient.EvaluateHDR<kGradientModeBlend>(time);
    return gradient.EvaluateHDR<kGradientModePerceptualBlend>(time);
}
} // namespace

ColorRGBAf Gradient::EvaluateHDR(float time) const
{
    const math::floatNx4 c = EvaluateByMode(*this, math::float4(time));
    return ColorRGBAf(c.x.x(), c.y.x(), c.z.x(), c.w.x());
}

math::pix4 Gradient::Evaluate(const math::float4& time) const
{
    return math::convert_pix4(EvaluateByMode(*this, time));
}

ColorRGBA32 Gradient::Evaluate(float time) const
{
    return ColorRGBA32::FromUInt32(Evaluate(math::float4(time))[0]);
}
