#pragma once
// How the JSON visitors transfer sets: as an array of the elements in the set's iteration order (a
// hash set's in the order of its slots); reading keeps each repeated element once. Only the JSON
// visitors transfer sets. Included by the sources that define Transfer functions, not by headers.
#include <set>

#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <class Set>
struct SerializeTraitsForSets
{
    static const char* GetTypeString() { return "set"; }

    template <class TransferFunction>
    static void Transfer(Set& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleSet(data);
    }
};

template <class T, class Compare, class Allocator>
struct SerializeTraits<std::set<T, Compare, Allocator>> : SerializeTraitsForSets<std::set<T, Compare, Allocator>>
{
};

template <class T, class Hasher, class Equal>
struct SerializeTraits<core::hash_set<T, Hasher, Equal>> : SerializeTraitsForSets<core::hash_set<T, Hasher, Equal>>
{
};
