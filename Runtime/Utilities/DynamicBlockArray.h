#pragma once
// dynamic_block_array<T, BlockSize>: a growable array kept in fixed blocks of BlockSize elements,
// so that an element never moves once created: references returned by push_back and emplace_back
// stay valid while the array grows. Blocks and the block table are allocated under the array's
// memory label; elements that take a label are built with it. Check builds assert on
// out-of-range indices.
#include <cstddef>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Utilities/AutoLabelConstructor.h"
#include "Runtime/Utilities/DynamicArray.h"

template <typename T, size_t BlockSize>
class dynamic_block_array
{
    static_assert(BlockSize > 0, "blocks hold at least one element");
    using construct = AutoLabelConstructor<T>;

public:
    explicit dynamic_block_array(const MemLabelId& label = kMemDynamicArray)
        : m_Blocks(label), m_Label(m_Blocks.get_memory_label())
    {
    }
    ~dynamic_block_array() { clear(); }
    dynamic_block_array(const dynamic_block_array&) = delete;
    dynamic_block_array& operator=(const dynamic_block_array&) = delete;

    T& push_back(const T& value) { return emplace_back(value); }

    // With no arguments the element is value-initialised (plain types zeroed).
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        T* element = construct::construct(next_slot(), m_Label, std::forward<Args>(args)...);
        ++m_Size;
        return *element;
    }

    // Appends value-initialised elements or destroys the surplus; blocks are kept until clear().
    void resize(size_t n)
    {
        while (m_Size < n)
            emplace_back();
        while (m_Size > n)
        {
            --m_Size;
            slot(m_Size)->~T();
        }
    }

    // Destroys every element and frees every block.
    void clear()
    {
        resize(0);
        for (T* block : m_Blocks)
            free_alloc_internal(block, m_Label, __FILE__, __LINE__);
        m_Blocks.clear_dealloc();
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    const MemLabelId& get_memory_label() const { return m_Label; }

    T& operator[](size_t index)
    {
        AssertMsg(index < m_Size, "dynamic_block_array index out of range");
        return *slot(index);
    }
    const T& operator[](size_t index) const
    {
        AssertMsg(index < m_Size, "dynamic_block_array index out of range");
        return *slot(index);
    }

private:
    T* slot(size_t index) const { return m_Blocks[index / BlockSize] + index % BlockSize; }

    // The raw slot after the last element, with a new block when the last one is full.
    void* next_slot()
    {
        if (m_Size == m_Blocks.size() * BlockSize)
        {
            void* block =
                malloc_internal(sizeof(T) * BlockSize, alignof(T), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
            m_Blocks.push_back(static_cast<T*>(block));
        }
        return slot(m_Size);
    }

    dynamic_array<T*> m_Blocks;
    MemLabelId m_Label;
    size_t m_Size = 0;
};
