#pragma once
// An open-addressing table from non-zero 64-bit keys to records, for recording from any thread
// without locks: a slot is claimed and released by a compare-and-swap on its key (0 = empty), and
// the number of used slots is a striped count. Its arrays never move, so slot indices stay valid
// while the committed part grows.
//
// Adding, finding and removing keys may run concurrently; Reset, GrowIfNecessary and Grow must not
// run concurrently with anything else. A record is written by whoever claimed its slot.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/GrowableArrayMMU.h"
#include "Runtime/Allocator/StripedCounter.h"
#include "Runtime/Utilities/DynamicArray.h"

template <typename T>
class LockFreeHashMap
{
public:
    LockFreeHashMap(int log2Size, int maximumLog2Size)
        : m_Log2Size(log2Size), m_MaximumLog2Size(maximumLog2Size),
          m_Keys(size_t(1) << log2Size, size_t(1) << maximumLog2Size),
          m_Values(size_t(1) << log2Size, size_t(1) << maximumLog2Size)
    {
        if (m_Keys.size() != Size() || m_Values.size() != Size())
            m_Log2Size = -1; // no memory: every add is refused
    }

    // The slot now holding the key, or -1 when no slot could be claimed (or the key is 0).
    int64_t TryAddKeyGetIndex(long long key)
    {
        if (key == 0 || m_Log2Size < 0 || m_Log2Size > 62)
            return -1;
        const uint64_t size = Size();
        for (uint64_t i = 0; i < 2 * size; ++i)
        {
            const uint64_t slot = Probe(key, i);
            long long expected = 0;
            if (KeyAt(slot).compare_exchange_strong(expected, key, std::memory_order_acq_rel))
            {
                m_Occupancy.Increment(StripedCounter::Stripe(static_cast<int32_t>(slot)));
                return static_cast<int64_t>(slot);
            }
        }
        return -1;
    }

    // The first slot holding the key, or -1.
    int64_t TryGetIndexFromKey(long long key) const
    {
        if (m_Log2Size < 0)
            return -1;
        const uint64_t size = Size();
        for (uint64_t i = 0; i < 2 * size; ++i)
        {
            const uint64_t slot = Probe(key, i);
            if (KeyAt(slot).load(std::memory_order_acquire) == key)
                return static_cast<int64_t>(slot);
        }
        return -1;
    }

    // Frees the first slot holding the key.
    void RemoveKey(long long key)
    {
        if (m_Log2Size < 0)
            return;
        const uint64_t size = Size();
        for (uint64_t i = 0; i < 2 * size; ++i)
        {
            const uint64_t slot = Probe(key, i);
            long long expected = key;
            if (KeyAt(slot).compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            {
                m_Occupancy.Decrement(StripedCounter::Stripe(static_cast<int32_t>(slot)));
                return;
            }
        }
    }

    // Frees a slot whatever it holds.
    void RemoveAtIndex(uint64_t slot)
    {
        if (KeyAt(slot).exchange(0, std::memory_order_acq_rel) != 0)
            m_Occupancy.Decrement(StripedCounter::Stripe(static_cast<int32_t>(slot)));
    }

    // Empties every slot and clears every record.
    void Reset()
    {
        m_Occupancy.Clear();
        if (m_Log2Size < 0)
            return;
        memset(static_cast<void*>(m_Keys.data()), 0, Size() * sizeof(long long));
        memset(static_cast<void*>(m_Values.data()), 0, Size() * sizeof(T));
    }

    // Doubles the table once two thirds of its slots are used.
    void GrowIfNecessary()
    {
        if (m_Log2Size >= 0 && m_Occupancy.Sum() >= static_cast<int64_t>(2 * Size() / 3))
            Grow();
    }

    // Doubles the table, up to the maximum size, and inserts every key again.
    void Grow()
    {
        if (m_Log2Size < 0 || m_Log2Size >= m_MaximumLog2Size)
            return;
        const size_t oldSize = Size();
        dynamic_array<long long> keys(kMemTempAlloc);
        dynamic_array<T> values(kMemTempAlloc);
        keys.resize_uninitialized(oldSize);
        values.resize_uninitialized(oldSize);
        memcpy(static_cast<void*>(keys.data()), m_Keys.data(), oldSize * sizeof(long long));
        memcpy(static_cast<void*>(values.data()), m_Values.data(), oldSize * sizeof(T));

        const size_t newSize = oldSize * 2;
        if (!m_Keys.resize(newSize))
            return;
        if (!m_Values.resize(newSize))
        {
            m_Keys.resize(oldSize);
            return;
        }
        ++m_Log2Size;
        Reset();
        for (size_t i = 0; i < oldSize; ++i)
        {
            if (keys[i] == 0)
                continue;
            const int64_t slot = TryAddKeyGetIndex(keys[i]);
            if (slot >= 0)
                m_Values[static_cast<size_t>(slot)] = values[i];
        }
    }

    // Slots in the table: 2^log2 size, or 0 when it has no memory.
    uint64_t Size() const { return m_Log2Size < 0 ? 0 : uint64_t(1) << m_Log2Size; }
    int64_t Occupancy() const { return m_Occupancy.Sum(); }
    long long KeyAtIndex(uint64_t slot) const { return KeyAt(slot).load(std::memory_order_acquire); }
    T& ValueAtIndex(uint64_t slot) { return m_Values[slot]; }

private:
    uint64_t Probe(long long key, uint64_t attempt) const
    {
        const int64_t h = static_cast<int64_t>(static_cast<uint64_t>(key) + static_cast<uint64_t>(key >> 32));
        return (static_cast<uint64_t>(h) + static_cast<uint64_t>(h >> 16) + attempt) & (Size() - 1);
    }

    std::atomic_ref<long long> KeyAt(uint64_t slot) const
    {
        return std::atomic_ref<long long>(const_cast<long long&>(m_Keys[slot]));
    }

    StripedCounter m_Occupancy;
    int m_Log2Size;
    int m_MaximumLog2Size;
    GrowableArrayMMU<long long> m_Keys;
    GrowableArrayMMU<T> m_Values;
};
