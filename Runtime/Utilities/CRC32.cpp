#include "Runtime/Utilities/CRC32.h"

#include <array>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> MakeReflectedTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) != 0 ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCRCTable = MakeReflectedTable();
static_assert(kCRCTable[1] == 0x77073096u, "standard reflected CRC-32 table");

uint32_t Reflect(uint32_t value, int bits)
{
    uint32_t reflected = 0;
    for (int i = 0; i < bits; ++i)
        if ((value >> i) & 1u)
            reflected |= 1u << (bits - 1 - i);
    return reflected;
}

inline uint32_t Update(const uint32_t* table, uint32_t crc, uint8_t byte)
{
    return table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}

void InitializeCRC32(void*)
{
    crc32::InitializeTable();
}

// Before every lazily constructed global (order 0), whose constructors may compute checksums.
RegisterRuntimeInitializeAndCleanup s_InitializeCRC32(InitializeCRC32, nullptr, -1);
} // namespace

uint32_t crc32::s_Table[256];
bool crc32::s_Initialized = false;

void crc32::InitializeTable()
{
    // The MSB-first register of the normal polynomial, reflected in index and value, equals the
    // LSB-first register of the reflected polynomial.
    const uint32_t polynomial = 0x04C11DB7u;
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = Reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) != 0 ? (value << 1) ^ polynomial : value << 1;
        s_Table[i] = Reflect(value, 32);
    }
    s_Initialized = true;
}

void crc32::process_block(const void* begin, const void* end)
{
    Assert(s_Initialized);
    uint32_t crc = m_Value;
    for (const uint8_t* p = static_cast<const uint8_t*>(begin); p < end; ++p)
        crc = Update(s_Table, crc, *p);
    m_Value = crc;
}

void crc32::process_block_skip2(const void* begin, const void* end)
{
    Assert(s_Initialized);
    const uint8_t* bytes = static_cast<const uint8_t*>(begin);
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes);
    uint32_t crc = m_Value;
    for (size_t i = 0; i < length; i += 2)
        crc = Update(s_Table, crc, bytes[i]);
    m_Value = crc;
}

uint32_t CRCFeed(uint32_t crc, const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
        crc = Update(kCRCTable.data(), crc, bytes[i]);
    return crc;
}
