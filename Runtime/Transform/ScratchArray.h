#pragma once
// Room for a count of trivially copyable elements known only at run time: on the stack up to N,
// from the calling thread's temporary allocator beyond. For short-lived lists that are usually
// short (parent paths, dispatch candidates); the elements are left uninitialised.
#include <cstdint>
#include <type_traits>

#include "Runtime/Utilities/DynamicArray.h"

template <typename T, uint32_t N>
class ScratchArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit ScratchArray(uint32_t count) : m_OnHeap(kMemTempAlloc), m_Data(m_OnStack)
    {
        if (count > N)
        {
            m_OnHeap.resize_uninitialized(count);
            m_Data = m_OnHeap.data();
        }
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T* data() { return m_Data; }
    T& operator[](uint32_t index) { return m_Data[index]; }

private:
    T m_OnStack[N];
    dynamic_array<T> m_OnHeap;
    T* m_Data;
};
