#pragma once
// core::hash_map: a hash set of core::pair<K const, V> nodes that hashes and compares only the key.
// Keys and values that take a memory label are built under the map's label.
#include <functional>
#include <utility>

#include "Runtime/Core/Containers/HashPair.h"
#include "Runtime/Core/Containers/HashSet.h"

namespace core
{
template <typename K, typename V, typename Hasher = hash<K>, typename Equal = std::equal_to<K>>
class hash_map : public hash_set<pair<K const, V>, hash_pair<Hasher, K const, V>, equal_pair<Equal, K const, V>>
{
    typedef hash_set<pair<K const, V>, hash_pair<Hasher, K const, V>, equal_pair<Equal, K const, V>> base;
    typedef typename base::node node;

public:
    typedef K key_type;
    typedef V mapped_type;
    typedef pair<K const, V> value_type;
    typedef typename base::iterator iterator;
    typedef typename base::const_iterator const_iterator;

    hash_map() = default;
    explicit hash_map(const MemLabelId& label) : base(label) {}
    hash_map(size_t count, const MemLabelId& label) : base(count, label) {}
    hash_map(const hash_map& other) = default;
    hash_map(const hash_map& other, const MemLabelId& label) : base(other, label) {}
    hash_map(hash_map&& other) noexcept = default;
    hash_map& operator=(const hash_map& other) = default;
    hash_map& operator=(hash_map&& other) = default;

    using base::insert;

    // Inserts the pair (key, value) unless the key is present.
    template <typename U>
    pair<iterator, bool> insert(const K& key, U&& value)
    {
        return this->insert_element(key, key, std::forward<U>(value));
    }

    // As insert, but an existing key gets the new value.
    template <typename U>
    pair<iterator, bool> insert_or_assign(const K& key, U&& value)
    {
        typename base::retired_nodes retired(*this, this->m_Free == 0 ? this->rebuild_for_insertion() : nullptr);
        const uint32_t hash = this->hash_word(key);
        node* slot;
        if (node* found = this->probe_for(key, hash, slot))
        {
            found->value().second = std::forward<U>(value);
            return pair<iterator, bool>(this->make_iterator(found), false);
        }
        node* made = this->construct_at(slot, hash, key, std::forward<U>(value));
        return pair<iterator, bool>(this->make_iterator(made), true);
    }

    // The value of `key`, inserted value-initialised when absent. Looks up before it considers a
    // rebuild, so finding an existing key never reallocates.
    V& operator[](const K& key)
    {
        const uint32_t hash = this->hash_word(key);
        node* slot;
        if (node* found = this->probe_for(key, hash, slot))
            return found->value().second;
        typename base::retired_nodes retired(*this, nullptr);
        if (this->m_Free == 0)
        {
            retired.retire(this->rebuild_for_insertion());
            slot = this->free_slot(hash);
        }
        return this->construct_at(slot, hash, key_and_default_value_t(), key)->value().second;
    }

    // Same keys with equal values.
    friend bool operator==(const hash_map& a, const hash_map& b)
    {
        if (a.size() != b.size())
            return false;
        for (const value_type& element : a)
        {
            node* found = b.lookup(element.first);
            if (found == nullptr || !(found->value().second == element.second))
                return false;
        }
        return true;
    }
};
} // namespace core
