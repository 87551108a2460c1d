#pragma once
// The sRGB transfer functions: exact scalar forms, and four-lane forms that convert low-dynamic-range
// values through an 8-bit table instead of pow, for per-pixel work (gradients, colour fills). Pure
// functions, safe on any thread.
#include <cstdint>

#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Simd/floatNx4.h"
#include "Runtime/Math/Simd/pix4.h"

// The colour space a project or a colour value is authored in.
enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// Piecewise linear fits of the sRGB encoding, one per group of float bit patterns: entry
// (b - 0x39000000) >> 20 of the bits b of a value in [2⁻¹³, 1) holds (bias << 16) | scale, and the
// byte is (((bias << 9) + scale·((b >> 12) & 0xFF)) >> 16).
extern const uint32_t kFP32_to_sRGB8_table[104];

// sRGB-encoded value to linear. Values at or below 0.04045 (negative ones too) are divided by 12.92;
// values above 1 and NaN follow pow(v, 2.2); 1 gives exactly 1.
float GammaToLinearSpace(float value);
// Linear value to sRGB encoding. Values at or below 0 give 0; values above 1 and NaN follow
// pow(v, 1/2.2); 1 gives exactly 1.
float LinearToGammaSpace(float value);

// Four pixels given as the r, g, b and a lanes of rgba (x, y, z, w), as packed 8-bit colours: r, g and
// b sRGB-encoded through the table (values clamped to [2⁻¹³, 1), NaN counting as 0), alpha as the
// truncation of clamp(a, 0, 1)·255 + 0.5 (NaN as 0).
math::pix4 LinearToGammaSpaceLDR_soaN(const math::floatNx4& rgba);

// Four linear values to sRGB, negative ones and NaN counting as 0. While no lane exceeds 1 the result
// comes from the 8-bit table and is a multiple of 1/255 (1 gives exactly 1); when one does, every lane
// is converted exactly, those above 1 with pow(v, 1/2.2).
math::float4 LinearToGammaSpace_soa1(const math::float4& value);
