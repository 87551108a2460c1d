#pragma once
// core::hash<T>: the 32-bit hash functions of the engine's hash tables. Integers go through
// Robert Jenkins' integer hash, pointers through one multiplication, strings through xxHash32.
// Other key types bring their own hasher; the tables only need a 32-bit result.
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

namespace core
{
namespace hash_detail
{
constexpr uint32_t kStringSeed = 0x8F37154B;

constexpr uint32_t HashInteger32(uint32_t x)
{
    x = (x + 0x7ED55D16u) + (x << 12);
    x = (x ^ 0xC761C23Cu) ^ (x >> 19);
    x = (x + 0x165667B1u) + (x << 5);
    x = (x + 0xD3A2646Cu) ^ (x << 9);
    x = (x + 0xFD7046C5u) + (x << 3);
    x = (x ^ 0xB55A4F09u) ^ (x >> 16);
    return x;
}

// Both halves go through the six steps side by side in one vector register: the same values
// in about half the instructions, which lets more lookups overlap their memory accesses.
inline uint32_t HashInteger64(uint64_t x)
{
#if defined(__SSE2__)
    __m128i v = _mm_cvtsi64_si128(static_cast<long long>(x));
    v = _mm_add_epi32(_mm_add_epi32(v, _mm_set1_epi32(0x7ED55D16)), _mm_slli_epi32(v, 12));
    v = _mm_xor_si128(_mm_xor_si128(v, _mm_set1_epi32(int(0xC761C23Cu))), _mm_srli_epi32(v, 19));
    v = _mm_add_epi32(_mm_add_epi32(v, _mm_set1_epi32(0x165667B1)), _mm_slli_epi32(v, 5));
    v = _mm_xor_si128(_mm_add_epi32(v, _mm_set1_epi32(int(0xD3A2646Cu))), _mm_slli_epi32(v, 9));
    v = _mm_add_epi32(_mm_add_epi32(v, _mm_set1_epi32(int(0xFD7046C5u))), _mm_slli_epi32(v, 3));
    v = _mm_xor_si128(_mm_xor_si128(v, _mm_set1_epi32(int(0xB55A4F09u))), _mm_srli_epi32(v, 16));
    return uint32_t(_mm_cvtsi128_si32(_mm_xor_si128(v, _mm_srli_epi64(v, 32))));
#else
    return HashInteger32(uint32_t(x)) ^ HashInteger32(uint32_t(x >> 32));
#endif
}

// xxHash32 of `size` bytes with the engine's string seed.
uint32_t HashBytes(const void* data, size_t size);

template <typename T>
struct integer_hash
{
    uint32_t operator()(T x) const
    {
        if constexpr (sizeof(T) == 8)
            return HashInteger64(uint64_t(x));
        else
            return HashInteger32(uint32_t(x));
    }
};

struct string_hash
{
    uint32_t operator()(string_ref s) const { return HashBytes(s.data(), s.size()); }
};
} // namespace hash_detail

// Only the key types below have a hash; any other key type needs a hasher of its own.
template <typename T>
struct hash;

template <>
struct hash<int> : hash_detail::integer_hash<int>
{
};
template <>
struct hash<unsigned int> : hash_detail::integer_hash<unsigned int>
{
};
template <>
struct hash<long> : hash_detail::integer_hash<long>
{
};
template <>
struct hash<unsigned long> : hash_detail::integer_hash<unsigned long>
{
};
template <>
struct hash<long long> : hash_detail::integer_hash<long long>
{
};
template <>
struct hash<unsigned long long> : hash_detail::integer_hash<unsigned long long>
{
};

template <typename T>
struct hash<T*>
{
    uint32_t operator()(const T* p) const { return uint32_t(reinterpret_cast<uintptr_t>(p)) * 0x5497FDB5u; }
};

template <>
struct hash<string> : hash_detail::string_hash
{
};
template <>
struct hash<string_ref> : hash_detail::string_hash
{
};
} // namespace core
