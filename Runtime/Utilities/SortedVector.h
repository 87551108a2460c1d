#pragma once
// sorted_vector: a standard vector kept in Compare order, searched by binary search. It serves data
// loaded in bulk (serialized arrays) and then searched: push_unsorted appends, and one
// sort_clear_duplicates orders the lot and keeps the first appended of equivalent elements. The
// vector keeps no sorted flag: after push_unsorted, searching before sorting gives unspecified
// results. No synchronisation.
//
// Compare orders elements; the lookups also call it with a key on either side.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

template <typename T, typename Compare = std::less<T>, typename Allocator = stl_allocator<T>>
class sorted_vector
{
public:
    typedef std::vector<T, Allocator> container_type;
    typedef T value_type;
    typedef Compare value_compare;
    typedef typename container_type::iterator iterator;
    typedef typename container_type::const_iterator const_iterator;
    typedef size_t size_type;

    explicit sorted_vector(const Compare& compare = Compare(), const Allocator& allocator = Allocator())
        : m_Vector(allocator), m_Compare(compare)
    {
    }

    template <typename Key>
    iterator find(const Key& key)
    {
        const iterator found = lower_bound(key);
        return found != m_Vector.end() && !m_Compare(key, *found) ? found : m_Vector.end();
    }
    template <typename Key>
    const_iterator find(const Key& key) const
    {
        return const_cast<sorted_vector*>(this)->find(key);
    }

    template <typename Key>
    size_t count_one(const Key& key) const
    {
        return find(key) != m_Vector.end() ? 1 : 0;
    }

    // The position of the new or the existing equivalent element, and whether it was inserted.
    std::pair<iterator, bool> insert_one(const T& value)
    {
        const iterator position = lower_bound(value);
        if (position != m_Vector.end() && !m_Compare(value, *position))
            return std::make_pair(position, false);
        return std::make_pair(m_Vector.insert(position, value), true);
    }

    // Points `out` at the mapped value of `key`, inserting the key with a value-initialised mapped
    // value first when absent (for vectors of key-value pairs).
    template <typename Mapped, typename Key>
    void find_or_insert(Mapped*& out, const Key& key)
    {
        iterator position = lower_bound(key);
        if (position == m_Vector.end() || m_Compare(key, *position))
            position = m_Vector.insert(position, T(key, Mapped()));
        out = &position->second;
    }

    // Removes the first element equivalent to `key`; 1 when there was one.
    template <typename Key>
    size_t erase_one(const Key& key)
    {
        const iterator found = find(key);
        if (found == m_Vector.end())
            return 0;
        m_Vector.erase(found);
        return 1;
    }

    void push_unsorted(const T& value) { m_Vector.push_back(value); }

    // Stable sort, then of every run of equivalent elements the first appended one stays.
    void sort_clear_duplicates()
    {
        std::stable_sort(m_Vector.begin(), m_Vector.end(), m_Compare);
        const auto equivalent = [this](const T& a, const T& b) { return !m_Compare(a, b) && !m_Compare(b, a); };
        m_Vector.erase(std::unique(m_Vector.begin(), m_Vector.end(), equivalent), m_Vector.end());
    }

    size_t size() const { return m_Vector.size(); }
    bool empty() const { return m_Vector.empty(); }
    void clear() { m_Vector.clear(); }
    void reserve(size_t n) { m_Vector.reserve(n); }

    iterator begin() { return m_Vector.begin(); }
    iterator end() { return m_Vector.end(); }
    const_iterator begin() const { return m_Vector.begin(); }
    const_iterator end() const { return m_Vector.end(); }

    const value_compare& value_comp() const { return m_Compare; }
    Allocator get_allocator() const { return m_Vector.get_allocator(); }

private:
    template <typename Key>
    iterator lower_bound(const Key& key)
    {
        return std::lower_bound(m_Vector.begin(), m_Vector.end(), key, m_Compare);
    }

    container_type m_Vector;
    [[no_unique_address]] Compare m_Compare;
};
