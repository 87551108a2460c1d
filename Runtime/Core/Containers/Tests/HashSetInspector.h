#pragma once
// Test access to the node array of a hash table, and an element whose hash the test chooses.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/HashSet.h"

template <typename Table>
class Inspectable : public Table
{
public:
    using Table::Table;
    Inspectable() = default;

    uint32_t FreeCount() const { return this->m_Free; }
    uint32_t HashWord(size_t bucket) const { return this->m_Nodes[bucket].hash; }
    const void* NodeArray() const { return this->m_Nodes; }

    // The bucket that holds the element at `it`.
    size_t BucketOf(typename Table::const_iterator it) const
    {
        typedef typename Table::node node;
        const char* element = reinterpret_cast<const char*>(&*it);
        const node* n = reinterpret_cast<const node*>(element - offsetof(node, storage));
        return size_t(n - this->m_Nodes);
    }

    size_t CountHashWords(uint32_t word) const
    {
        size_t count = 0;
        for (size_t i = 0; i < this->bucket_count(); ++i)
            count += HashWord(i) == word ? 1 : 0;
        return count;
    }
    std::vector<uint32_t> HashWords() const
    {
        std::vector<uint32_t> words;
        for (size_t i = 0; i < this->bucket_count(); ++i)
            words.push_back(HashWord(i));
        return words;
    }
};

// An element that carries its own hash, to place elements in chosen buckets.
struct Keyed
{
    uint32_t hash;
    int id;
    bool operator==(const Keyed& other) const { return id == other.id; }
};
struct KeyedHash
{
    uint32_t operator()(const Keyed& k) const { return k.hash; }
};
typedef Inspectable<core::hash_set<Keyed, KeyedHash>> KeyedSet;
typedef Inspectable<core::hash_set<int>> IntSet;

constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr uint32_t kDeleted = 0xFFFFFFFEu;
