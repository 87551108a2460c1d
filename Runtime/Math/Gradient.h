#pragma once
// Gradient: a colour ramp over a normalised time from 0 to 1, with up to eight colour keys and up to
// eight alpha keys (each key with its own time, stored as a 16-bit fraction), one of three blend modes
// and the colour space its key colours are authored in. A small value type embedded in line and trail
// renderers, particle modules and visual-effect properties: copied, compared and serialized by value,
// evaluated in floating point (no clamping of HDR keys) or as 8-bit colours, one time or four at once.
// Evaluation only reads, so one gradient may be evaluated from several threads.
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Simd/floatNx4.h"
#include "Runtime/Math/Simd/pix4.h"

enum GradientMode : uint8_t
{
    kGradientModeBlend = 0,
    kGradientModeFixed = 1,
    // Blends in the Oklab perceptual space; any mode value other than 0 and 1 evaluates this way.
    kGradientModePerceptualBlend = 2,
};

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Only r, g and b of the colour are used.
    struct ColorKey
    {
        ColorRGBAf color;
        float time;
    };
    struct AlphaKey
    {
        float alpha;
        float time;
    };

    // White colour keys and alpha keys of 1 at times 0 and 1, blend mode, colour space not set.
    Gradient();

    // The first min(count, 8) keys, sorted by stored time (keys at equal times keep their order).
    // Fewer than two keys give two: one key holds its colour at 0 and 1, none keeps the colour entry 0
    // held. A colour key leaves the alpha of its entry alone, and an alpha key the colour.
    void SetColorKeys(const ColorKey* keys, unsigned count);
    void SetAlphaKeys(const AlphaKey* keys, unsigned count);
    // Colour keys first.
    void SetKeys(const ColorKey* colorKeys, unsigned colorCount, const AlphaKey* alphaKeys, unsigned alphaCount);
    // Repairs a kind with fewer than two keys as the setters do (after loading).
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // Same mode, counts, colour space and used key times, and bytewise equal used key entries.
    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }

    // The colours at four times (lane k of each channel for time k), in the given mode. Times outside
    // the keys take the first or last key's value; a NaN time counts as the first key's time.
    template <GradientMode Mode>
    math::floatNx4 EvaluateHDR(const math::float4& time) const;
    // By the gradient's own mode.
    ColorRGBAf EvaluateHDR(float time) const;
    // As 8-bit colours: each channel the truncation of clamp(v, 0, 1)·255 + 0.5.
    math::pix4 Evaluate(const math::float4& time) const;
    ColorRGBA32 Evaluate(float time) const;

    // A time as stored: the truncation of clamp(t, 0, 1)·65535 + 0.5 (NaN as 0), read back as
    // value/65535.
    static uint16_t EncodeTime(float time);
    static float DecodeTime(uint16_t stored) { return float(stored) / 65535.0f; }

    // Entry i holds colour key i in r, g, b and alpha key i in a. Code that writes these directly
    // (loading) must keep the invariants: each kind sorted by time and at least two keys after
    // validation.
    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorKeyTimes[kMaxKeys];
    uint16_t m_AlphaKeyTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    uint8_t m_Mode;      // GradientMode
    int8_t m_ColorSpace; // ColorSpace; only kLinearColorSpace changes behaviour
};
static_assert(sizeof(Gradient) == 164, "Gradient is its serialized fields, without padding");
