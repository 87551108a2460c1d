#pragma once
// core::flat_map: a flat_set of core::pair<K, V> ordered by key. Keys and values that take a memory
// label are built under the map's label. As in flat_set, bulk appends sorted once keep the value
// appended last for each key.
#include <functional>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Containers/FlatSet.h"

namespace core
{
// Orders pairs by their first members alone; a bare key compares on either side.
template <typename Compare, typename K, typename V>
struct PairCompare
{
    typedef std::remove_const_t<K> key_type;
    typedef pair<key_type, V> element_type;

    [[no_unique_address]] Compare compare;

    bool operator()(const element_type& a, const element_type& b) const { return compare(a.first, b.first); }
    bool operator()(const element_type& a, const key_type& key) const { return compare(a.first, key); }
    bool operator()(const key_type& key, const element_type& b) const { return compare(key, b.first); }
};

template <typename K, typename V, typename Compare = std::less<K>, size_t Align = 0>
class flat_map : public flat_set<pair<K, V>, PairCompare<Compare, K const, V>, Align>
{
    typedef flat_set<pair<K, V>, PairCompare<Compare, K const, V>, Align> base;

public:
    typedef K key_type;
    typedef V mapped_type;
    typedef pair<K, V> value_type;
    typedef typename base::iterator iterator;
    typedef typename base::const_iterator const_iterator;

    explicit flat_map(const MemLabelId& label = kMemDynamicArray) : base(label) {}
    flat_map(size_t capacity, const MemLabelId& label) : base(capacity, label) {}
    flat_map(const flat_map& other) = default;
    flat_map(const flat_map& other, const MemLabelId& label) : base(other, label) {}
    flat_map(flat_map&& other) noexcept = default;
    flat_map& operator=(const flat_map& other) = default;
    flat_map& operator=(flat_map&& other) noexcept = default;

    using base::insert;

    // Inserts (key, value) unless the key is present; an existing value is left unchanged.
    template <typename U>
    pair<iterator, bool> insert(const K& key, U&& value)
    {
        return this->insert_unique(key, key, std::forward<U>(value));
    }

    // The value of `key`, inserted default-constructed (under the map's label) when absent.
    V& operator[](const K& key) { return this->insert_unique(key, key_and_default_value_t(), key).first->second; }
};
} // namespace core
