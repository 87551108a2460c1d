#pragma once
// Hash128: a 128-bit content hash used as a key. All-zero is the invalid hash.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint32_t u32[4];
        // u64[0] is bytes 0 to 7 in memory order.
        uint64_t u64[2];
    };

    Hash128() { Reset(); }
    // Copies the first min(length, 16) bytes and zero-fills the rest.
    Hash128(const uint8_t* data, size_t length);

    void Reset()
    {
        u64[0] = 0;
        u64[1] = 0;
    }
    bool IsValid() const { return (u64[0] | u64[1]) != 0; }
    uint32_t PackToUInt32() const { return u32[0] ^ u32[1] ^ u32[2] ^ u32[3]; }
    uint64_t PackToUInt64() const { return u64[0] ^ u64[1]; }

    friend bool operator==(const Hash128& a, const Hash128& b) { return a.u64[0] == b.u64[0] && a.u64[1] == b.u64[1]; }
    friend bool operator!=(const Hash128& a, const Hash128& b) { return !(a == b); }
    friend bool operator<(const Hash128& a, const Hash128& b)
    {
        return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
    }
};
static_assert(sizeof(Hash128) == 16, "Hash128 is 16 bytes");

namespace core
{
template <>
struct hash<Hash128>
{
    uint32_t operator()(const Hash128& h) const { return h.u32[0]; }
};
} // namespace core

const size_t kHash128StringSize = 33;

// 32 lower-case hexadecimal digits and a NUL: for each byte in memory order, high digit first.
void Hash128ToString(const Hash128& hash, char* out);
core::string Hash128ToString(const Hash128& hash, MemLabelId label);

// Reads min(length / 2, 16) bytes from digit pairs; a character that is not hexadecimal counts as
// 0, a trailing odd character is ignored, the remaining bytes are zero.
Hash128 StringToHash128(const char* text, size_t length);
Hash128 StringToHash128(core::string_ref text);
