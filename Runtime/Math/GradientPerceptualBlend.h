#pragma once
// Perceptual blending of gradient colours: colours are interpolated in the cube-root LMS space of
// Oklab (interpolating there equals interpolating in Oklab), four blend factors at a time.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Simd/floatNx3.h"
#include "Runtime/Math/Simd/pix4.h"

// The r, g and b of a blended toward b by each lane of t. Unless linear is set the key colours are
// sRGB-encoded: they are decoded first, and the result is encoded back with LinearToGammaSpace_soa1.
// Alpha is not used.
math::floatNx3 gradient_blend_perceptual_rgb(const ColorRGBAf& a, const ColorRGBAf& b, const math::float4& t,
                                             bool linear);

// An sRGB-encoded colour (r, g, b, a) as (l', m', s', a), the cube-root LMS form.
math::float4 gradient_srgb_to_oklab(const math::float4& rgba);

// Four 8-bit colours blended from a toward b (both in the cube-root LMS form with alpha) by each lane
// of t: sRGB-encoded r, g and b through the 8-bit table, alpha blended linearly.
math::pix4 gradient_blend_perceptual_pix_oklab(const math::float4& a, const math::float4& b, const math::float4& t);
