#pragma once
// OptimizedGradient: a gradient sampled for hot loops (per-particle colour). The source's key times
// become at most 16 sorted sample times with their 8-bit colours and precomputed reciprocal spans, so
// that evaluation needs no division and no float-to-byte conversion: blending is integer arithmetic
// on 16-bit lanes. Built once from a Gradient, then only read (any thread).
#include <cstdint>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Simd/pix4.h"

struct OptimizedGradient
{
    static constexpr int kMaxSamples = 16;

    // Packed 8-bit colours of the source at each sample time.
    uint32_t colors[kMaxSamples];
    // Ascending sample times in [0, 1], the last one 1.0; in fixed mode each key time is moved
    // 1/65535 earlier. Entries from count up to the next multiple of four hold 1.0.
    float times[kMaxSamples];
    // invSpans[0] = 0; invSpans[i] = 1/max(times[i] - times[i-1], 0.000001).
    float invSpans[kMaxSamples];
    // Perceptual mode only: the sample colours as (l', m', s', alpha), always taken as sRGB-encoded.
    math::float4 perceptualColors[kMaxSamples];
    // Number of sample times, 1 to 16.
    uint32_t count;

    void Initialize(const Gradient& gradient);

    // Four 8-bit colours at times expected in [0, 1] (callers clamp), in the mode of the source
    // gradient, which the caller picks. A time at or past the last sample time (or NaN) takes the last
    // sample's colour.
    template <GradientMode Mode>
    math::pix4 Evaluate(const math::float4& time) const;
};
