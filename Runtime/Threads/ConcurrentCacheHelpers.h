#pragma once
// The pieces of ConcurrentCache: the table it swaps, the byte-wise hash and equality of its keys,
// and its shrink policies.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Core/Containers/HashMap.h"

namespace ConcurrentCacheHelpers
{
enum ShrinkCachePolicy
{
    kShrinkPolicyNever = 0,
    kShrinkPolicyHalfSize = 1,   // the smallest power of two not below 3 x entries
    kShrinkPolicyAggressive = 2, // the bucket count that holds a quarter more than the entries
};

// Keys are hashed and compared as raw bytes, padding included: key types must have every byte set.
template <typename Key>
struct GenericHash32
{
    uint32_t operator()(const Key& key) const { return core::hash_detail::HashBytes(&key, sizeof(Key)); }
};

template <typename Key>
struct MemCmpEqualTo
{
    bool operator()(const Key& a, const Key& b) const { return memcmp(&a, &b, sizeof(Key)) == 0; }
};

// The smallest power-of-two bucket count that holds n entries below the two-thirds load limit.
constexpr size_t BucketsFor(size_t entries)
{
    return size_t(core::hash_set_detail::next_power_of_two((3 * uint64_t(entries) + 1) / 2));
}

// The bucket count a policy asks for (before the table's minimum is applied).
constexpr size_t ShrinkTarget(ShrinkCachePolicy policy, size_t entries)
{
    if (entries == 0)
        return 0;
    if (policy == kShrinkPolicyHalfSize)
        return size_t(core::hash_set_detail::next_power_of_two(3 * uint64_t(entries)));
    return BucketsFor(entries * 5 / 4);
}

// A hash map that never grows by itself: ConcurrentCache builds a larger or smaller copy beside it
// and swaps the copy in, so that readers never probe a table while it is rehashed.
template <typename Key, typename Value, typename Hash, typename Equal>
class ConcurrentHashMap : public core::hash_map<Key, Value, Hash, Equal>
{
    typedef core::hash_map<Key, Value, Hash, Equal> base;

public:
    // Sized for `expectedEntries`; that bucket count is the floor of every shrink (2 for none).
    ConcurrentHashMap(size_t expectedEntries, const MemLabelId& label)
        : base(label), m_MinimumCapacity(expectedEntries == 0 ? 2 : BucketsFor(expectedEntries))
    {
        this->reserve(expectedEntries);
    }

    // A copy of `other` with `bucketCount` buckets, a power of two that holds its entries.
    ConcurrentHashMap(const ConcurrentHashMap& other, size_t bucketCount)
        : base(other.get_memory_label()), m_MinimumCapacity(other.m_MinimumCapacity)
    {
        // reserve(n) takes the smallest power of two not below (3n + 1) / 2: exactly bucketCount.
        this->reserve(bucketCount / 2);
        for (const auto& entry : other)
            this->insert(entry.first, entry.second);
    }

    // True while an insertion needs no rebuild.
    bool HasRoomForInsertion() const { return this->m_Free != 0; }
    size_t GetMinimumCapacity() const { return m_MinimumCapacity; }

private:
    size_t m_MinimumCapacity;
};
} // namespace ConcurrentCacheHelpers
