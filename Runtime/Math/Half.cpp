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
