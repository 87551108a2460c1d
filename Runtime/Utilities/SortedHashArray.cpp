#include "Runtime/Utilities/SortedHashArray.h"

#include <algorithm>

#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/SpookyV2.h"

profiling::Marker gSortedHashArraySort(profiling::kProfilerCategoryOther, "SortedHashArray.Sort", 0);

template <typename T>
void SortedHashArray<T>::sort()
{
    if (!m_NeedsSort || m_Data.size() <= 1)
        return;
    ProfilerMarkerScope sample(gSortedHashArraySort);
    std::sort(m_Data.begin(), m_Data.end());
    m_Data.erase(std::unique(m_Data.begin(), m_Data.end()), m_Data.end());
    m_NeedsSort = false;
}

template <typename T>
void SortedHashArray<T>::remove(const T& value)
{
    sort();
    T* found = std::lower_bound(m_Data.begin(), m_Data.end(), value);
    if (found == m_Data.end() || !(*found == value))
        return;
    // Constant time: the last element fills the hole and the next sort restores the order.
    m_Data.erase_swap_back(found);
    m_NeedsSort = true;
    m_CombinedHashStale = true;
}

template <typename T>
void SortedHashArray<T>::remove(const T* values, size_t count)
{
    if (count == 0)
        return;
    sort();
    dynamic_array<T> removed(kMemTempAlloc);
    removed.assign_range(values, values + count);
    std::sort(removed.begin(), removed.end());
    // One pass that keeps the survivors in order, so the array stays sorted.
    T* kept =
        std::remove_if(m_Data.begin(), m_Data.end(),
                       [&](const T& element) { return std::binary_search(removed.begin(), removed.end(), element); });
    if (kept == m_Data.end())
        return;
    m_Data.erase(kept, m_Data.end());
    m_CombinedHashStale = true;
}

template <typename T>
const Hash128& SortedHashArray<T>::GetCombinedHash()
{
    if (!m_CombinedHashStale)
        return m_CombinedHash;
    sort();
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    for (const T& element : m_Data)
        SpookyHash::Hash128(&element, sizeof(element), &hash1, &hash2);
    m_CombinedHash.u64[0] = hash1;
    m_CombinedHash.u64[1] = hash2;
    m_CombinedHashStale = false;
    return m_CombinedHash;
}

template class SortedHashArray<Hash128>;
