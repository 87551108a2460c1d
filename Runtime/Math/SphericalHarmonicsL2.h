#pragma once
// SphericalHarmonicsL2: low-frequency lighting as order-2 spherical harmonics, nine coefficients per
// colour channel, as light probes, the ambient probe and per-object forward lighting accumulate it and
// shaders receive it. The coefficients are stored normalised (the basis constants and the cosine
// convolution folded in), so evaluation is the plain polynomial of the basis table and an ambient
// colour adds to coefficient 0 unchanged. A plain value: no state, no locks.
#include "Runtime/Core/Containers/FixedArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/float3.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class SphericalHarmonicsL2
{
public:
    static constexpr int kCoeffCount = 9;
    static constexpr int kColorChannelCount = 3;
    // The shader vectors "oxlen_SHAr", "oxlen_SHAg", "oxlen_SHAb", "oxlen_SHBr", "oxlen_SHBg",
    // "oxlen_SHBb" and "oxlen_SHC", in this order.
    static constexpr int kShaderVectorCount = 7;
    typedef fixed_array<Vector4f, kShaderVectorCount> ShaderConstants;

    // Coefficient k of a channel multiplies basis k of the direction (x, y, z): 1, y, z, x, xy, yz,
    // 3z² - 1, xz, x² - y².
    float& GetCoefficient(int channel, int k) { return sh[channel * kCoeffCount + k]; }
    float GetCoefficient(int channel, int k) const { return sh[channel * kCoeffCount + k]; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // this += other·weight, element by element.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds r, g and b to coefficient 0 of their channels.
    void AddAmbientLight(const ColorRGBAf& color);
    // A distant light shining from direction (used as given, not normalised) with the colour's r, g
    // and b.
    void AddDirectionalLight(const math::float3& direction, const math::float4& color);

    // One colour per direction (not normalised), alpha 1; negative values are returned as they are.
    // A count of 0 or less writes nothing.
    void Evaluate(const Vector3f* directions, int count, ColorRGBAf* results) const;

    // The seven shader vectors: per channel A = (c3, c1, c2, c0 - c6) and B = (c4, c5, 3·c6, c7), then
    // C = (red c8, green c8, blue c8, 1).
    static void GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& harmonics, ShaderConstants& out);
    static void GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& harmonics, math::float4* out);

    // The basis normalisation: 1/(2√π), ±√3/(3√π), √15/(8√π), √5/(16√π), √15/(16√π) with signs.
    static const float kNormalizationConstants[kCoeffCount];
    // The shader vectors of no light.
    static const ShaderConstants s_BlackCoeffs;

    // Channel-major: red 0-8, green 0-8, blue 0-8.
    float sh[kColorChannelCount * kCoeffCount];
};
static_assert(sizeof(SphericalHarmonicsL2) == 27 * sizeof(float), "SphericalHarmonicsL2 is 27 packed floats");
