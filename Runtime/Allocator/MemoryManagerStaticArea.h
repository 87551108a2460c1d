#pragma once
// The manager and every allocator of its first two stages live in one zero-initialised area of
// the library's own data, taken in order by a bump pointer and never returned: memory is needed
// long before any heap is configured.
#include <cstddef>
#include <new>
#include <utility>

void* AllocateFromStaticArea(size_t size, size_t alignment);

template <typename T, typename... Args>
T* NewInStaticArea(Args&&... args)
{
    return new (AllocateFromStaticArea(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

// Runs the destructor; the bytes stay taken.
template <typename T>
void DestroyInStaticArea(T*& object)
{
    if (object != nullptr)
        object->~T();
    object = nullptr;
}
