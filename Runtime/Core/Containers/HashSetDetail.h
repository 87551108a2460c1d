#pragma once
// Node layout of core::hash_set: a 32-bit hash word followed by the element. The hash word is the
// element's hash with its two lowest bits cleared, so that it can never equal one of the markers.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace core
{
template <typename Hasher, typename K, typename V>
struct hash_pair;

namespace hash_set_detail
{
constexpr uint32_t kEmptyHash = 0xFFFFFFFFu;   // never used
constexpr uint32_t kDeletedHash = 0xFFFFFFFEu; // tombstone
constexpr uint32_t kHashWordMask = ~3u;

// Insertions and shrinking rebuilds never go below 64 buckets; 42 elements fit in those.
constexpr uint64_t kMinimumBucketCount = 64;
constexpr uint32_t kFirstGrowItemThreshold = 2 * kMinimumBucketCount / 3;
static_assert(kFirstGrowItemThreshold == 42);

template <typename T>
struct node
{
    uint32_t hash;
    alignas(T) unsigned char storage[sizeof(T)];

    T& value() { return *std::launder(reinterpret_cast<T*>(storage)); }
    bool is_live() const { return hash < kDeletedHash; }
};

// The mask counts in units of U: the node size when that is a power of two, otherwise the largest
// of 8, 4, 2 and 1 dividing it. (hash AND mask) times (node size / U) is then the byte offset of
// the hash's bucket.
template <size_t NodeSize>
constexpr uint32_t mask_unit()
{
    if ((NodeSize & (NodeSize - 1)) == 0)
        return uint32_t(NodeSize);
    for (uint32_t unit = 8; unit > 1; unit /= 2)
    {
        if (NodeSize % unit == 0)
            return unit;
    }
    return 1;
}

// The node every table without an array points at: its empty hash word ends every lookup and
// every iteration at once, so an unallocated table needs no special case there. Never written.
struct alignas(64) empty_node
{
    uint32_t hash;
    unsigned char unused[60];
};
extern const empty_node kEmptyNode;

// The key that lookups take: a map's key, or the element itself for a plain set.
template <typename T, typename Hasher>
struct key_of
{
    typedef T type;
};
template <typename T, typename H, typename K, typename V>
struct key_of<T, hash_pair<H, K, V>>
{
    typedef std::remove_const_t<K> type;
};

// Asks the system to back a large fresh node array with large pages: a big table is probed at
// random, and with small pages nearly every probe also misses the address translation cache, and
// filling the array faults once per small page. Smaller arrays are left alone.
void advise_large_array(void* nodes, size_t bytes);

// Smallest power of two not below n (1 for 0).
constexpr uint64_t next_power_of_two(uint64_t n)
{
    return n <= 1 ? 1 : uint64_t(1) << (64 - __builtin_clzll(n - 1));
}
} // namespace hash_set_detail

// Tags of the erasing forms that may shrink the table afterwards.
struct shrink_half_size_t
{
};
struct shrink_aggressive_t
{
};
} // namespace core
