#pragma once
// stl_allocator<T, label, alignment>: the standard-library allocator adaptor of the engine. Standard
// containers that take it allocate and free through the memory manager under the label number,
// charged to the allocation root the allocator carries (the current root when it was made).
// Allocators of one label are interchangeable: a block may be freed by any copy.
#include <cstddef>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"

template <typename T, MemLabelIdentifier Label = kMemSTLId, size_t Align = kDefaultMemoryAlignment>
class stl_allocator
{
public:
    typedef T value_type;
    typedef std::true_type is_always_equal;

    template <typename U>
    struct rebind
    {
        typedef stl_allocator<U, Label, Align> other;
    };

    static constexpr size_t kAlignment = Align > alignof(T) ? Align : alignof(T);

    stl_allocator() : m_Root(SetCurrentMemoryOwner(MemLabelId(Label)).rootReference) {}
    // Takes the label's root; its number is the template's.
    explicit stl_allocator(const MemLabelId& label)
        : m_Root(SetCurrentMemoryOwner(MemLabelId(Label, label.rootReference)).rootReference)
    {
    }
    template <typename U>
    stl_allocator(const stl_allocator<U, Label, Align>& other) : m_Root(other.root())
    {
    }

    [[nodiscard]] T* allocate(size_t count)
    {
        return static_cast<T*>(
            malloc_internal(count * sizeof(T), kAlignment, label(), kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* block, size_t) { free_alloc_internal(block, label(), __FILE__, __LINE__); }

    MemLabelId label() const { return MemLabelId(Label, m_Root); }
    AllocationRootWithSalt root() const { return m_Root; }

    template <typename U>
    bool operator==(const stl_allocator<U, Label, Align>&) const
    {
        return true;
    }

private:
    AllocationRootWithSalt m_Root;
};
