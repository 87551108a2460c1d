#pragma once
// Function objects that make a hash set of core::pair<K const, V> nodes behave as a map: they hash
// and compare only the key, given either alone or as the first member of a node.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Pair.h"

namespace core
{
template <typename Hasher, typename K, typename V>
struct hash_pair
{
    [[no_unique_address]] Hasher hasher;

    uint32_t operator()(const std::remove_const_t<K>& key) const { return hasher(key); }
    uint32_t operator()(const pair<K, V>& element) const { return hasher(element.first); }
};

template <typename Equal, typename K, typename V>
struct equal_pair
{
    [[no_unique_address]] Equal equal;

    bool operator()(const pair<K, V>& a, const pair<K, V>& b) const { return equal(a.first, b.first); }
    bool operator()(const pair<K, V>& a, const std::remove_const_t<K>& key) const { return equal(a.first, key); }
    bool operator()(const std::remove_const_t<K>& key, const pair<K, V>& b) const { return equal(key, b.first); }
};
} // namespace core
