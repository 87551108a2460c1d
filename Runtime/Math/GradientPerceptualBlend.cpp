#include "Runtime/Math/GradientPerceptualBlend.h"

#include <cmath>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Simd/floatNx4.h"

namespace
{
struct Lms
{
    float l, m, s;
};

// sRGB to linear, clamped below at 0.
float DecodeSRGB(float c)
{
    c = c < 0.0f ? 0.0f : c;
    if (c >= 1.0f)
        return std::pow(c, 2.2f);
    if (c >= 0.04045f)
        return std::pow((c + 0.055f) * 0.94786733f, 2.4f);
    return c * 0.07739938f;
}

// Linear RGB to the cube roots of LMS.
Lms ToCubeRootLms(float r, float g, float b)
{
    const float l = 0.41222146f * r + 0.53633255f * g + 0.051445995f * b;
    const float m = 0.2119035f * r + 0.6806995f * g + 0.10739696f * b;
    const float s = 0.08830246f * r + 0.28171885f * g + 0.6299787f * b;
    return Lms{std::cbrt(l), std::cbrt(m), std::cbrt(s)};
}

Lms ToCubeRootLms(const ColorRGBAf& c, bool linear)
{
    if (linear)
        return ToCubeRootLms(c.r, c.g, c.b);
    return ToCubeRootLms(DecodeSRGB(c.r), DecodeSRGB(c.g), DecodeSRGB(c.b));
}

math::float4 Lerp(float a, float b, const math::float4& t)
{
    return math::float4(a) + (math::float4(b) - math::float4(a)) * t;
}

// Interpolated cube-root LMS back to linear RGB.
math::floatNx3 BlendToLinear(const Lms& a, const Lms& b, const math::float4& t)
{
    const math::float4 l1 = Lerp(a.l, b.l, t), m1 = Lerp(a.m, b.m, t), s1 = Lerp(a.s, b.s, t);
    const math::float4 l = l1 * l1 * l1, m = m1 * m1 * m1, s = s1 * s1 * s1;
    return math::floatNx3(math::float4(4.0767417f) * l - math::float4(3.3077116f) * m + math::float4(0.23096994f) * s,
                          math::float4(-1.268438f) * l + math::float4(2.6097574f) * m - math::float4(0.34131938f) * s,
                          math::float4(-0.0041960864f) * l - math::float4(0.7034186f) * m +
                              math::float4(1.7076147f) * s);
}
} // namespace

math::floatNx3 gradient_blend_perceptual_rgb(const ColorRGBAf& a, const ColorRGBAf& b, const math::float4& t,
                                             bool linear)
{
    const math::floatNx3 rgb = BlendToLinear(ToCubeRootLms(a, linear), ToCubeRootLms(b, linear), t);
    if (linear)
        return rgb;
    return math::floatNx3(LinearToGammaSpace_soa1(rgb.x), LinearToGammaSpace_soa1(rgb.y),
                          LinearToGammaSpace_soa1(rgb.z));
}

math::float4 gradient_srgb_to_oklab(const math::float4& rgba)
{
    const Lms lms = ToCubeRootLms(ColorRGBAf(rgba.x(), rgba.y(), rgba.z(), rgba.w()), false);
    return math::float4(lms.l, lms.m, lms.s, rgba.w());
}

math::pix4 gradient_blend_perceptual_pix_oklab(const math::float4& a, const math::float4& b, const math::float4& t)
{
    const math::floatNx3 rgb = BlendToLinear(Lms{a.x(), a.y(), a.z()}, Lms{b.x(), b.y(), b.z()}, t);
    return LinearToGammaSpaceLDR_soaN(math::floatNx4(rgb.x, rgb.y, rgb.z, Lerp(a.w(), b.w(), t)));
}
