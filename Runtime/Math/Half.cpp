#include "Runtime/Math/Half.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

uint32_t FloatToHalfConverter::m_ExponentTable[256];

namespace
{
uint32_t TableEntry(uint32_t base, uint32_t shift)
{
    return base | shift << 16;
}

RegisterRuntimeInitializeAndCleanup sInitializePrecomputeTables(InitializeHalfConversionTables, nullptr, 0);
} // namespace

void InitializeHalfConversionTables(void*)
{
    for (uint32_t e = 0; e < 256; ++e)
    {
        uint32_t entry;
        if (e <= 101) // below half the smallest subnormal: signed zero
            entry = TableEntry(0, 24);
        else if (e <= 112) // subnormal halves: the implicit bit moves into the mantissa
            entry = TableEntry(1024 >> (112 - e), 125 - e);
        else if (e <= 142) // normal halves
            entry = TableEntry((e - 112) << 11, 12);
        else if (e <= 254) // too large: infinity
            entry = TableEntry(0xF800, 24);
        else // infinity and NaN, with the mantissa kept
            entry = TableEntry(0xF800, 12);
        FloatToHalfConverter::m_ExponentTable[e] = entry;
    }
}

float HalfToFloat(uint16_t half)
{
    const uint32_t h = half;
    const uint32_t sign = (h & 0x8000) << 16;
    const uint32_t exponent = (h >> 10) & 0x1F;
    if (exponent == 31) // infinity or NaN: all exponent bits set, mantissa kept
        return __builtin_bit_cast(float, sign | (((h << 13) | 0x70000000) & 0x7FFFFFFF));
    const uint32_t bits = (h << 13) & 0x0FFFE000;
    if (exponent != 0)
        return __builtin_bit_cast(float, sign | (bits + 0x38000000));
    // Zero or subnormal: 2⁻¹⁴·(1 + m/1024) - 2⁻¹⁴ is exact.
    const float magnitude = __builtin_bit_cast(float, bits + 0x38800000) - 1.0f / 16384.0f;
    return __builtin_bit_cast(float, sign | __builtin_bit_cast(uint32_t, magnitude));
}
