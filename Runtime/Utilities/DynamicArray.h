#pragma once
// dynamic_array<T, Align>: the engine's growable array. It allocates its block under its memory
// label (default kMemDynamicArray), can refer to memory it does not own ("external" data) until it
// first grows, and relocates its elements as bytes: growth is one reallocation and insertion one
// memory move. T must therefore stay valid when its bytes move (no pointers into itself).
// Check builds assert on out-of-range indices and positions. Whatever the build, an operation that
// would move or destroy elements at a position outside the array does nothing instead (an
// insertion goes to the end), so that misuse never spreads into the heap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Utilities/AutoLabelConstructor.h"

// How a buffer grows when a request exceeds its capacity.
enum ResizePolicy
{
    kResizePolicyDouble = 0, // the larger of the request and twice the capacity
    kResizePolicyExact = 1,  // exactly the request
};

namespace dynamic_array_detail
{
// The part of every dynamic_array that does not depend on the element type.
struct dynamic_array_data
{
    static constexpr size_t kOwnsNothing = 1;

    void* m_Data;
    MemLabelId m_Label;
    size_t m_Size;
    size_t m_Capacity; // capacity * 2, plus kOwnsNothing when m_Data is not this array's block

    explicit dynamic_array_data(const MemLabelId& label);
    // Takes the other's block, hands it to this label's allocation root and leaves the other empty.
    dynamic_array_data(dynamic_array_data&& other) noexcept;
    dynamic_array_data(const dynamic_array_data&) = delete;
    dynamic_array_data& operator=(const dynamic_array_data&) = delete;

    size_t capacity() const { return m_Capacity >> 1; }
    bool owns_data() const { return (m_Capacity & kOwnsNothing) == 0; }
    bool is_external() const { return !owns_data() && m_Data != nullptr; }

    // Appending to a full buffer: capacity 1 from 0, otherwise twice the capacity.
    void grow(size_t elementSize, size_t alignment);
    // Capacity exactly n when n exceeds the capacity.
    void reserve(size_t n, size_t elementSize, size_t alignment);
    // Capacity n (policy exact) or max(n, 2 * capacity) (policy double).
    void resize_buffer(size_t n, ResizePolicy policy, size_t elementSize, size_t alignment);
    // Capacity exactly the size; the block is freed when the size is 0. Owned blocks only.
    void shrink_to_size(size_t elementSize, size_t alignment);
    // Frees the block if owned and returns to the state of a default-constructed array.
    void release_block();
    // Forgets data, size and capacity without freeing anything.
    void forget_data()
    {
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = kOwnsNothing;
    }

private:
    void set_capacity(size_t capacity, size_t elementSize, size_t alignment);
};

// Size + count, saturated: an impossible request reaches the allocator's overflow report instead
// of wrapping into a small allocation.
inline size_t saturating_add(size_t a, size_t b)
{
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

inline void move_bytes(void* destination, const void* source, size_t bytes)
{
    if (bytes != 0)
        memmove(destination, source, bytes);
}
} // namespace dynamic_array_detail

template <typename T, size_t Align = 0>
class dynamic_array : private dynamic_array_detail::dynamic_array_data
{
    using base = dynamic_array_detail::dynamic_array_data;
    using construct = AutoLabelConstructor<T>;

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr size_t kAlignment = Align == 0 ? alignof(T) : Align;

    dynamic_array() : base(kMemDynamicArray) {}
    explicit dynamic_array(const MemLabelId& label) : base(label) {}
    // Plain element types are default-initialised: left as the allocator returned them.
    explicit dynamic_array(size_t count, const MemLabelId& label = kMemDynamicArray) : base(label)
    {
        m_Capacity = 0;
        if (count == 0)
            return;
        resize_buffer_nocheck(count, kResizePolicyExact);
        construct::construct_n(m_Data, count, m_Label);
        m_Size = count;
    }
    dynamic_array(size_t count, const T& value, const MemLabelId& label = kMemDynamicArray) : base(label)
    {
        m_Capacity = 0;
        if (count == 0)
            return;
        resize_buffer_nocheck(count, kResizePolicyExact);
        construct::construct_n_args(m_Data, count, m_Label, value);
        m_Size = count;
    }
    dynamic_array(std::initializer_list<T> elements) : base(kMemDynamicArray)
    {
        insert_range(end(), elements.begin(), elements.end());
    }
    dynamic_array(const dynamic_array& other) : base(other.m_Label) { assign_range(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other, const MemLabelId& label) : base(label)
    {
        assign_range(other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept : base(std::move(other)) {}
    ~dynamic_array() { clear_dealloc(); }

    // Capacity grows to exactly the source size when too small and never shrinks.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign_range(other.begin(), other.end());
        return *this;
    }

    // Keeps the other's block when the memory manager can count it under this label without moving
    // it (same label number or same allocator); otherwise the elements are re-created under this
    // label and the other's block is released. This array keeps its label either way.
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (!other.owns_data())
        {
            assign_external(other.data(), other.data() + other.m_Size);
            other.clear_dealloc();
            return *this;
        }
        if (try_to_transfer_between_label(other.m_Data, other.m_Label, m_Label, other.capacity() * sizeof(T),
                                          kAlignment, kAllocateOptionNone, __FILE__, __LINE__))
        {
            clear_dealloc();
            m_Data = other.m_Data;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.forget_data();
            return *this;
        }
        clear();
        if (other.capacity() > capacity())
            reserve(other.capacity());
        construct::move_construct_array(m_Data, other.m_Size, other.data(), m_Label);
        m_Size = other.m_Size;
        other.clear_dealloc();
        return *this;
    }

    void assign(size_t count, const T& value)
    {
        if (holds(value))
        {
            const T copy(value);
            assign(count, copy);
            return;
        }
        clear();
        if (count > capacity())
            resize_buffer_nocheck(count, kResizePolicyExact);
        construct::construct_n_args(m_Data, count, m_Label, value);
        m_Size = count;
    }

    template <typename It>
    void assign_range(It first, It last)
    {
        const size_t count = static_cast<size_t>(std::distance(first, last));
        clear();
        if (count > capacity())
            resize_buffer_nocheck(count, kResizePolicyExact);
        construct_from(data(), first, count);
        m_Size = count;
    }

    // Refers to [first, last) without owning it: the memory must outlive the array, which never
    // frees it nor destroys its elements. The first growth copies the elements into an own block.
    void assign_external(T* first, T* last)
    {
        clear_dealloc();
        const size_t count = static_cast<size_t>(last - first);
        m_Data = first;
        m_Size = count;
        m_Capacity = (count << 1) | kOwnsNothing;
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
        {
            // The arguments may refer to elements the growth moves: build the element first and
            // relocate its bytes afterwards.
            alignas(T) unsigned char element[sizeof(T)];
            construct::construct(element, m_Label, std::forward<Args>(args)...);
            grow();
            memcpy(static_cast<void*>(data() + m_Size), element, sizeof(T));
        }
        else
        {
            construct::construct(data() + m_Size, m_Label, std::forward<Args>(args)...);
        }
        return data()[m_Size++];
    }

    // Appends a raw slot and returns its address; the caller constructs the element there.
    T* emplace_back_uninitialized()
    {
        if (m_Size == capacity())
            grow();
        return data() + m_Size++;
    }

    iterator insert(const_iterator position, const T& value) { return insert(position, 1, value); }
    iterator insert(const_iterator position, size_t count, const T& value)
    {
        if (holds(value))
        {
            const T copy(value);
            return insert(position, count, copy);
        }
        T* gap = open_gap(position, count);
        construct::construct_n_args(gap, count, m_Label, value);
        return gap;
    }

    // The range must not come from this array.
    template <typename It>
    iterator insert_range(const_iterator position, It first, It last)
    {
        const size_t count = static_cast<size_t>(std::distance(first, last));
        T* gap = open_gap(position, count);
        construct_from(gap, first, count);
        return gap;
    }

    // Opens a gap of `count` raw slots at `position` and returns its address.
    T* insert_uninitialized(const_iterator position, size_t count) { return open_gap(position, count); }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* gap = const_cast<T*>(first);
        const bool inRange = begin() <= first && first <= last && last <= end();
        AssertMsg(inRange, "dynamic_array::erase out of range");
        if (!inRange)
            return gap;
        const size_t count = static_cast<size_t>(last - first);
        destroy(gap, gap + count);
        dynamic_array_detail::move_bytes(gap, last, static_cast<size_t>(end() - last) * sizeof(T));
        m_Size -= count;
        return gap;
    }

    // Removes the element at `position` and moves the last element into its place (order not kept).
    iterator erase_swap_back(iterator position)
    {
        const bool inRange = begin() <= position && position < end();
        AssertMsg(inRange, "dynamic_array::erase_swap_back out of range");
        if (!inRange)
            return position;
        destroy(position, position + 1);
        T* last = end() - 1;
        if (position != last)
            memcpy(static_cast<void*>(position), last, sizeof(T));
        --m_Size;
        return position;
    }

    void pop_back()
    {
        AssertMsg(m_Size != 0, "dynamic_array::pop_back on an empty array");
        if (m_Size == 0)
            return;
        destroy(end() - 1, end());
        --m_Size;
    }

    // New elements are value-initialised (plain types zeroed); a smaller size destroys the surplus.
    void resize_initialized(size_t n, ResizePolicy policy = kResizePolicyExact)
    {
        if (n > capacity())
            resize_buffer_nocheck(n, policy);
        if (n > m_Size)
            construct::construct_n_args(data() + m_Size, n - m_Size, m_Label);
        else
            destroy(data() + n, end());
        m_Size = n;
    }
    void resize_initialized(size_t n, const T& value, ResizePolicy policy = kResizePolicyExact)
    {
        if (holds(value))
        {
            const T copy(value);
            resize_initialized(n, copy, policy);
            return;
        }
        if (n > capacity())
            resize_buffer_nocheck(n, policy);
        if (n > m_Size)
            construct::construct_n_args(data() + m_Size, n - m_Size, m_Label, value);
        else
            destroy(data() + n, end());
        m_Size = n;
    }
    // As resize_initialized, but new slots are left raw.
    void resize_uninitialized(size_t n, ResizePolicy policy = kResizePolicyExact)
    {
        if (n > capacity())
            resize_buffer_nocheck(n, policy);
        if (n < m_Size)
            destroy(data() + n, end());
        m_Size = n;
    }

    void reserve(size_t n)
    {
        if (n > capacity())
            relocate([&] { base::reserve(n, sizeof(T), kAlignment); });
    }

    // Owned block: destroys the elements and keeps the block. External data is forgotten untouched.
    void clear()
    {
        if (!owns_data())
        {
            forget_data();
            return;
        }
        destroy(begin(), end());
        m_Size = 0;
    }

    // Destroys owned elements, frees an owned block and returns to the default-constructed state.
    void clear_dealloc()
    {
        destroy(begin(), end());
        release_block();
    }

    void shrink_to_fit()
    {
        if (owns_data() && capacity() > m_Size)
            shrink_to_size(sizeof(T), kAlignment);
    }

    // Exchanges the blocks when the memory manager can count each under the other's label; otherwise
    // three moves through a temporary. Labels stay with the arrays.
    void swap(dynamic_array& other)
    {
        if (this == &other)
            return;
        if (!is_external() && !other.is_external() &&
            try_to_transfer_between_label(m_Data, m_Label, other.m_Label, capacity() * sizeof(T), kAlignment,
                                          kAllocateOptionNone, __FILE__, __LINE__))
        {
            try_to_transfer_between_label(other.m_Data, other.m_Label, m_Label, other.capacity() * sizeof(T),
                                          kAlignment, kAllocateOptionNone, __FILE__, __LINE__);
            std::swap(m_Data, other.m_Data);
            std::swap(m_Size, other.m_Size);
            std::swap(m_Capacity, other.m_Capacity);
            return;
        }
        dynamic_array temporary(std::move(*this));
        *this = std::move(other);
        other = std::move(temporary);
    }

    bool equals(const dynamic_array& other) const
    {
        if (m_Size != other.m_Size)
            return false;
        for (size_t i = 0; i < m_Size; ++i)
        {
            if (!(data()[i] == other.data()[i]))
                return false;
        }
        return true;
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    using base::capacity;
    using base::owns_data;
    const MemLabelId& get_memory_label() const { return m_Label; }

    T* data() { return static_cast<T*>(m_Data); }
    const T* data() const { return static_cast<const T*>(m_Data); }

    T& operator[](size_t index)
    {
        AssertMsg(index < m_Size, "dynamic_array index out of range");
        return data()[index];
    }
    const T& operator[](size_t index) const
    {
        AssertMsg(index < m_Size, "dynamic_array index out of range");
        return data()[index];
    }
    T& at(size_t index) { return (*this)[index]; }
    const T& at(size_t index) const { return (*this)[index]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[m_Size - 1]; }
    const T& back() const { return (*this)[m_Size - 1]; }

    iterator begin() { return data(); }
    iterator end() { return data() + m_Size; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_Size; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
    void grow()
    {
        relocate([&] { base::grow(sizeof(T), kAlignment); });
    }
    void resize_buffer_nocheck(size_t n, ResizePolicy policy)
    {
        relocate([&] { base::resize_buffer(n, policy, sizeof(T), kAlignment); });
    }

    // Runs a growth. Leaving external data copies its bytes into the new block; elements that are
    // not plain bytes are copy-constructed there instead, so that the new block and the external
    // owner never share (and later both destroy) what an element owns.
    template <typename Growth>
    void relocate(Growth growth)
    {
        const T* external = !std::is_trivially_copyable_v<T> && !owns_data() ? data() : nullptr;
        growth();
        if (external != nullptr)
            construct::construct_array(m_Data, m_Size, external, m_Label);
    }

    // Opens `count` raw slots at `position`, growing with the doubling policy.
    T* open_gap(const_iterator position, size_t count)
    {
        const bool inRange = begin() <= position && position <= end();
        AssertMsg(inRange, "dynamic_array insertion position out of range");
        const size_t offset = inRange ? static_cast<size_t>(position - begin()) : m_Size;
        const size_t newSize = dynamic_array_detail::saturating_add(m_Size, count);
        if (newSize > capacity())
            resize_buffer_nocheck(newSize, kResizePolicyDouble);
        T* gap = data() + offset;
        dynamic_array_detail::move_bytes(gap + count, gap, (m_Size - offset) * sizeof(T));
        m_Size = newSize;
        return gap;
    }

    template <typename It>
    void construct_from(T* destination, It first, size_t count)
    {
        if constexpr (std::is_convertible_v<It, const T*>)
        {
            construct::construct_array(destination, count, first, m_Label);
        }
        else
        {
            for (size_t i = 0; i < count; ++i, ++first)
                construct::construct(destination + i, m_Label, *first);
        }
    }

    // Elements of external data belong to its owner and are never destroyed here.
    void destroy(T* first, T* last)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            if (!owns_data())
                return;
            for (; first != last; ++first)
                first->~T();
        }
    }

    // Whether `value` is one of this array's elements (which growth or erasure would move).
    bool holds(const T& value) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(&value);
        return address >= reinterpret_cast<uintptr_t>(begin()) && address < reinterpret_cast<uintptr_t>(end());
    }
};
