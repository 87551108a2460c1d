#include "Runtime/Math/SphericalHarmonicsL2.h"

const float SphericalHarmonicsL2::kNormalizationConstants[kCoeffCount] = {
    0.28209478f,  -0.32573497f, 0.32573497f,  -0.32573497f, 0.27313709f,
    -0.27313709f, 0.078847893f, -0.27313709f, 0.13656855f,
};

const SphericalHarmonicsL2::ShaderConstants SphericalHarmonicsL2::s_BlackCoeffs = {
    Vector4f::zero,
    Vector4f::zero,
    Vector4f::zero,
    Vector4f::zero,
    Vector4f::zero,
    Vector4f::zero,
    Vector4f(0.0f, 0.0f, 0.0f, 1.0f),
};

namespace
{
// 16π/17: the cosine lobe convolution and the light's normalisation together.
constexpr float kDirectionalLightScale = 2.956793f;
} // namespace

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kColorChannelCount * kCoeffCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kColorChannelCount * kCoeffCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color)
{
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const math::float3& direction, const math::float4& color)
{
    const float x = direction.x(), y = direction.y(), z = direction.z();
    const float basis[kCoeffCount] = {
        0.2820948f,
        -0.4886025f * y,
        0.4886025f * z,
        -0.4886025f * x,
        1.0925485f * x * y,
        -1.0925485f * y * z,
        0.9461747f * (z * z - 1.0f / 3.0f),
        -1.0925485f * x * z,
        0.5462742f * (x * x - y * y),
    };
    const float scaled[kColorChannelCount] = {color.x() * kDirectionalLightScale, color.y() * kDirectionalLightScale,
                                              color.z() * kDirectionalLightScale};
    for (int k = 0; k < kCoeffCount; ++k)
    {
        const float weight = basis[k] * kNormalizationConstants[k];
        for (int channel = 0; channel < kColorChannelCount; ++channel)
            GetCoefficient(channel, k) += scaled[channel] * weight;
    }
}

void SphericalHarmonicsL2::Evaluate(const Vector3f* directions, int count, ColorRGBAf* results) const
{
    ShaderConstants v;
    GetShaderConstantsFromNormalizedSH(*this, v);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& d = directions[i];
        const float quadratic[4] = {d.x * d.y, d.y * d.z, d.z * d.z, d.x * d.z};
        const float xxMinusYY = d.x * d.x - d.y * d.y;
        float value[kColorChannelCount];
        for (int channel = 0; channel < kColorChannelCount; ++channel)
        {
            const Vector4f& a = v[channel];
            const Vector4f& b = v[3 + channel];
            value[channel] = (a.x * d.x + a.y * d.y + a.z * d.z + a.w) +
                             (b.x * quadratic[0] + b.y * quadratic[1] + b.z * quadratic[2] + b.w * quadratic[3]) +
                             v[6][channel] * xxMinusYY;
        }
        results[i] = ColorRGBAf(value[0], value[1], value[2], 1.0f);
    }
}

void SphericalHarmonicsL2::GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& harmonics,
                                                              ShaderConstants& out)
{
    for (int channel = 0; channel < kColorChannelCount; ++channel)
    {
        const float* c = harmonics.sh + channel * kCoeffCount;
        out[channel] = Vector4f(c[3], c[1], c[2], c[0] - c[6]);
        out[3 + channel] = Vector4f(c[4], c[5], 3.0f * c[6], c[7]);
    }
    out[6] =
        Vector4f(harmonics.GetCoefficient(0, 8), harmonics.GetCoefficient(1, 8), harmonics.GetCoefficient(2, 8), 1.0f);
}

void SphericalHarmonicsL2::GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& harmonics, math::float4* out)
{
    ShaderConstants v;
    GetShaderConstantsFromNormalizedSH(harmonics, v);
    for (int i = 0; i < kShaderVectorCount; ++i)
        out[i] = math::float4(v[i].x, v[i].y, v[i].z, v[i].w);
}
