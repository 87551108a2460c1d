#pragma once
// CRC-32 as in ISO-HDLC / IEEE 802.3 and zlib: reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement. Used for property-name ids, material and archive checksums and
// connection identifiers.
//
// Two forms: the crc32 state object, whose table is filled by the static initialisation run
// (order -1) and only read afterwards, and the plain CRCBegin / CRCFeed / CRCDone functions over a
// table fixed at compile time, usable at any time (also from static constructors).
#include <cstddef>
#include <cstdint>

class crc32
{
public:
    // The running value; callers start at 0xFFFFFFFF and complement the checksum at the end.
    explicit crc32(uint32_t value) : m_Value(value) {}

    void process_block(const void* begin, const void* end);
    // Every second byte from begin: the low bytes of little-endian UTF-16 code units.
    void process_block_skip2(const void* begin, const void* end);
    uint32_t checksum() const { return m_Value; }

    // Fills s_Table; the static initialisation run calls it, and calling it again is harmless.
    static void InitializeTable();

    static uint32_t s_Table[256];
    static bool s_Initialized;

private:
    uint32_t m_Value;
};

inline uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}
[[nodiscard]] uint32_t CRCFeed(uint32_t crc, const void* data, size_t length);
inline uint32_t CRCDone(uint32_t crc)
{
    return ~crc;
}
