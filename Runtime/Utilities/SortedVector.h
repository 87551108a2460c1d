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
        : c(allocator), m_Compare(compare)
    {
    }

    template <typename Key>
    iterator find(const Key& key)
    {
        const iterator found = lower_bound(key);
        return found != c.end() && !m_Compare(key, *found) ? found : c.end();
    }
    template <typename Key>
    const_iterator find(const Key& key) const
    {
        return const_cast<sorted_vector*>(this)->find(key);
    }

    template <typename Key>
    size_t count_one(const Key& key) const
    {
        return find(key) != c.end() ? 1 : 0;
    }

    // The position of the new or the existing equivalent element, and whether it was inserted.
    std::pair<iterator, bool> insert_one(const T& value)
    {
        const iterator position = lower_bound(value);
        if (position != c.end() && !m_Compare(value, *position))
            return std::make_pair(position, false);
        return std::make_pair(c.insert(position, value), true);
    }

    // Points `out` at the mapped value of `key`, inserting the key with a value-initialised mapped
    // value first when absent (for vectors of key-value pairs).
    template <typename Mapped, typename Key>
    void find_or_insert(Mapped*& out, const Key& key)
    {
        iterator position = lower_bound(key);
        if (position == c.end() || m_Compare(key, *position))
            position = c.insert(position, T(key, Mapped()));
        out = &position->second;
    }

    // Removes the first element equivalent to `key`; 1 when there was one.
    template <typename Key>
    size_t erase_one(const Key& key)
    {
        const iterator found = find(key);
        if (found == c.end())
            return 0;
        c.erase(found);
        return 1;
    }

    void push_unsorted(const T& value) { c.push_back(value); }

    // Stable sort, then of every run of equivalent elements the first appended one stays.
    void sort_clear_duplicates()
    {
        std::stable_sort(c.begin(), c.end(), m_Compare);
        const auto equivalent = [this](const T& a, const T& b) { return !m_Compare(a, b) && !m_Compare(b, a); };
        c.erase(std::unique(c.begin(), c.end(), equivalent), c.end());
    }

    size_t size() const { return c.size(); }
    bool empty() const { return c.empty(); }
    void clear() { c.clear(); }
    void reserve(size_t n) { c.reserve(n); }

    iterator begin() { return c.begin(); }
    iterator end() { return c.end(); }
    const_iterator begin() const { return c.begin(); }
    const_iterator end() const { return c.end(); }

    const value_compare& value_comp() const { return m_Compare; }
    Allocator get_allocator() const { return c.get_allocator(); }

    container_type c;

private:
    template <typename Key>
    iterator lower_bound(const Key& key)
    {
        return std::lower_bound(c.begin(), c.end(), key, m_Compare);
    }

    [[no_unique_address]] Compare m_Compare;
};
