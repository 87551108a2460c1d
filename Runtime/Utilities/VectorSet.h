#pragma once
// vector_set: a sorted_vector used as a set; bulk input goes through push_unsorted and one
// sort_clear_duplicates, which keeps the first appended of equivalent elements.
#include "Runtime/Utilities/SortedVector.h"

template <typename T, typename Compare = std::less<T>, typename Allocator = stl_allocator<T>>
class vector_set : public sorted_vector<T, Compare, Allocator>
{
    typedef sorted_vector<T, Compare, Allocator> base;

public:
    explicit vector_set(const Compare& compare = Compare(), const Allocator& allocator = Allocator())
        : base(compare, allocator)
    {
    }
};
