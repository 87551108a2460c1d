#pragma once
// vector_map: a sorted_vector of std::pair<K, V> ordered by key. Bulk input goes through
// push_unsorted and one sort_clear_duplicates, which keeps the first appended value of each key
// (core::flat_map keeps the last).
#include <utility>

#include "Runtime/Utilities/SortedVector.h"

template <typename K, typename V, typename Compare = std::less<K>>
struct vector_map_value_compare
{
    typedef std::pair<K, V> value_type;

    [[no_unique_address]] Compare compare;

    bool operator()(const value_type& a, const value_type& b) const { return compare(a.first, b.first); }
    bool operator()(const value_type& a, const K& key) const { return compare(a.first, key); }
    bool operator()(const K& key, const value_type& b) const { return compare(key, b.first); }
};

template <typename K, typename V, typename Compare = std::less<K>, typename Allocator = stl_allocator<std::pair<K, V>>>
class vector_map : public sorted_vector<std::pair<K, V>, vector_map_value_compare<K, V, Compare>, Allocator>
{
    typedef sorted_vector<std::pair<K, V>, vector_map_value_compare<K, V, Compare>, Allocator> base;

public:
    typedef K key_type;
    typedef V mapped_type;
    typedef std::pair<K, V> value_type;
    typedef vector_map_value_compare<K, V, Compare> value_compare;

    explicit vector_map(const Compare& compare = Compare(), const Allocator& allocator = Allocator())
        : base(value_compare{compare}, allocator)
    {
    }

    using base::push_unsorted;
    void push_unsorted(const K& key, const V& value) { base::push_unsorted(value_type(key, value)); }

    // The value of `key`, inserted value-initialised when absent.
    V& operator[](const K& key)
    {
        V* value;
        this->find_or_insert(value, key);
        return *value;
    }
};
