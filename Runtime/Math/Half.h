#pragma once
// Conversion between 32-bit floats and 16-bit IEEE half floats (binary16), for vertex data, textures
// and shader constants, inline because they run per element. Half to float is exact for every input.
// Float to half rounds to nearest with ties away from zero, overflows to infinity and keeps NaN a NaN;
// it reads a 256-entry table that engine start fills once (InitializeHalfConversionTables) before any
// thread converts.
#include <cstdint>

class FloatToHalfConverter
{
public:
    // The half bits of the float with these bits.
    static uint16_t ConvertBits(uint32_t bits)
    {
        const uint32_t exponent = (bits >> 23) & 0xFF;
        const uint32_t mantissa = bits & 0x7FFFFF;
        const uint32_t entry = m_ExponentTable[exponent];
        const uint32_t v = (mantissa >> ((entry >> 16) & 0xFF)) | entry;
        // A NaN keeps the top mantissa bits and gets bit 8 set, so it never turns into infinity.
        const uint32_t magnitude =
            exponent == 0xFF && mantissa != 0 ? ((v >> 1) & 0x7EFF) | 0x100 : ((v & 0xFFFF) + 1) >> 1;
        return uint16_t(magnitude | ((bits >> 16) & 0x8000));
    }
    static uint16_t Convert(float value) { return ConvertBits(__builtin_bit_cast(uint32_t, value)); }

    // One entry per float exponent: bits 0-15 the half bits of that exponent without sign, doubled
    // (one extra low bit for rounding), bits 16-23 the right shift of the 23-bit mantissa.
    static uint32_t m_ExponentTable[256];
};

// Exact for every input.
inline float HalfToFloat(uint16_t half)
{
    const uint32_t h = half;
    const uint32_t sign = (h & 0x8000) << 16;
    const uint32_t exponent = (h >> 10) & 0x1F;
    const uint32_t bits = (h << 13) & 0x0FFFE000;
    // All three forms are computed and one is selected, so that mixed data costs no mispredictions.
    // Infinity or NaN: all exponent bits set, mantissa kept.
    const uint32_t special = ((h << 13) | 0x70000000) & 0x7FFFFFFF;
    const uint32_t normal = bits + 0x38000000;
    // Zero or subnormal: 2⁻¹⁴·(1 + m/1024) - 2⁻¹⁴ is exact.
    const uint32_t subnormal =
        __builtin_bit_cast(uint32_t, __builtin_bit_cast(float, bits + 0x38800000) - 1.0f / 16384.0f);
    const uint32_t magnitude = exponent == 31 ? special : (exponent == 0 ? subnormal : normal);
    return __builtin_bit_cast(float, sign | magnitude);
}

// Fills FloatToHalfConverter::m_ExponentTable; run once at engine start (static initialisation,
// order 0). The argument is unused.
void InitializeHalfConversionTables(void* userData);
