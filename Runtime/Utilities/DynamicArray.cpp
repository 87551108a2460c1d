#include "Runtime/Utilities/DynamicArray.h"

#include "Runtime/Logging/LogAssert.h"

namespace dynamic_array_detail
{
static_assert(offsetof(dynamic_array_data, m_Data) == 0);
static_assert(offsetof(dynamic_array_data, m_Label) == 8);
static_assert(offsetof(dynamic_array_data, m_Size) == 24);
static_assert(offsetof(dynamic_array_data, m_Capacity) == 32);
static_assert(sizeof(dynamic_array_data) == 40);
static_assert(sizeof(dynamic_array<int>) == sizeof(dynamic_array_data));

namespace
{
// The capacity word holds capacity * 2.
constexpr size_t kMaxCapacity = SIZE_MAX >> 1;

// Bytes of a block of `capacity` elements; a count that does not fit asks for SIZE_MAX, which the
// memory manager refuses through its overflow report rather than serving a wrapped small block.
size_t BlockBytes(size_t capacity, size_t elementSize)
{
    if (capacity > kMaxCapacity || capacity > SIZE_MAX / elementSize)
        return SIZE_MAX;
    return capacity * elementSize;
}
} // namespace

dynamic_array_data::dynamic_array_data(const MemLabelId& label)
    : m_Data(nullptr), m_Label(SetCurrentMemoryOwner(label)), m_Size(0), m_Capacity(kOwnsNothing)
{
}

dynamic_array_data::dynamic_array_data(dynamic_array_data&& other) noexcept
    : m_Data(other.m_Data), m_Label(SetCurrentMemoryOwner(other.m_Label)), m_Size(other.m_Size),
      m_Capacity(other.m_Capacity)
{
    if (owns_data() && m_Data != nullptr)
        transfer_ownership(m_Data, m_Label, m_Label.rootReference);
    other.m_Data = nullptr;
    other.m_Size = 0;
    other.m_Capacity = 0;
}

void dynamic_array_data::grow(size_t elementSize, size_t alignment)
{
    const size_t current = capacity();
    set_capacity(current == 0 ? 1 : current * 2, elementSize, alignment);
}

void dynamic_array_data::reserve(size_t n, size_t elementSize, size_t alignment)
{
    if (n > capacity())
        set_capacity(n, elementSize, alignment);
}

void dynamic_array_data::resize_buffer(size_t n, ResizePolicy policy, size_t elementSize, size_t alignment)
{
    size_t newCapacity = n;
    if (policy == kResizePolicyDouble && capacity() * 2 > n)
        newCapacity = capacity() * 2;
    set_capacity(newCapacity, elementSize, alignment);
}

void dynamic_array_data::shrink_to_size(size_t elementSize, size_t alignment)
{
    if (m_Size == 0)
    {
        release_block();
        return;
    }
    set_capacity(m_Size, elementSize, alignment);
}

void dynamic_array_data::release_block()
{
    if (owns_data())
        free_alloc_internal(m_Data, m_Label, __FILE__, __LINE__);
    forget_data();
}

void dynamic_array_data::set_capacity(size_t newCapacity, size_t elementSize, size_t alignment)
{
    const size_t bytes = BlockBytes(newCapacity, elementSize);
    void* block;
    if (owns_data())
    {
        block = realloc_internal(m_Data, bytes, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    }
    else
    {
        // No block yet, or external data: the elements' bytes move into a fresh block and the old
        // memory is left untouched.
        block = malloc_internal(bytes, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        if (block != nullptr && m_Size != 0)
            memcpy(block, m_Data, m_Size * elementSize);
    }
    if (block == nullptr)
    {
        // Only a label the memory manager does not know gets here without a fatal report; going
        // on would write past the old block.
        FatalErrorMsg("dynamic_array: could not allocate %zu bytes under memory label %d", bytes,
                      static_cast<int>(m_Label.identifier));
        return;
    }
    m_Data = block;
    m_Capacity = newCapacity << 1;
}
} // namespace dynamic_array_detail
