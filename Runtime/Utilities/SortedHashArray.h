#pragma once
// A set of 128-bit hashes kept as an array that is sorted only when asked: additions and removals
// just flag it, sort() orders it ascending and drops duplicates. The combined hash of all elements
// is cached until the next change. Plain data: one owner, no lock.
#include <cstddef>

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

template <typename T>
class SortedHashArray
{
public:
    explicit SortedHashArray(const MemLabelId& label = kMemDynamicArray) : m_Data(label) {}

    void push_back(const T& value)
    {
        m_Data.push_back(value);
        m_NeedsSort = true;
        m_CombinedHashStale = true;
    }

    // Ascending and unique once sort() has run since the last change.
    size_t size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    const T& operator[](size_t index) const { return m_Data[index]; }
    const T* begin() const { return m_Data.begin(); }
    const T* end() const { return m_Data.end(); }

    void sort();
    void remove(const T& value);
    void remove(const T* values, size_t count);
    // The elements in ascending order folded into one SpookyHash; (0, 0) when empty.
    const Hash128& GetCombinedHash();

private:
    dynamic_array<T> m_Data;
    bool m_NeedsSort = false;
    Hash128 m_CombinedHash;
    bool m_CombinedHashStale = false;
};

extern template class SortedHashArray<Hash128>;
