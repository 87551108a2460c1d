// The engine replaces the global operator new and delete: all C++ allocations of the process
// go through the memory manager under the NewDelete label.
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
inline MemoryManager& Manager()
{
    MemoryManager* manager = MemoryManager::g_MemoryManager;
    return manager != nullptr ? *manager : *MemoryManager::InitializeMemoryLazily();
}

inline void* NewBlock(size_t size, size_t alignment, const char* text)
{
    return Manager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, text, 0);
}

inline void DeleteBlock(void* block)
{
    if (block != nullptr)
        Manager().Deallocate(block, kMemNewDelete, nullptr, 0);
}
} // namespace

void* operator new(size_t size)
{
    return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, 16, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, 16, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return NewBlock(size == 0 ? 4 : size, static_cast<size_t>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewBlock(size == 0 ? 4 : size, static_cast<size_t>(alignment), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, static_cast<size_t>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, static_cast<size_t>(alignment), "Overloaded New[]");
}

void operator delete(void* block) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block) noexcept
{
    DeleteBlock(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}

void operator delete(void* block, size_t) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block, size_t) noexcept
{
    DeleteBlock(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    DeleteBlock(block);
}

void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    DeleteBlock(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}

void* operator new(size_t size, const MemLabelId& label, size_t alignment, const char* file, int line)
{
    return malloc_internal(size, alignment, label, kAllocateOptionNone, file, line);
}

void* operator new[](size_t size, const MemLabelId& label, size_t alignment, const char* file, int line)
{
    return malloc_internal(size, alignment, label, kAllocateOptionNone, file, line);
}

void operator delete(void* block, const MemLabelId& label, size_t, const char* file, int line) noexcept
{
    free_alloc_internal(block, label, file, line);
}

void operator delete[](void* block, const MemLabelId& label, size_t, const char* file, int line) noexcept
{
    free_alloc_internal(block, label, file, line);
}

void* operator new(size_t size, const MemLabelId& label, size_t alignment, const char* areaName, const char* objectName,
                   const char* file, int line)
{
    void* block = malloc_internal(size, alignment, label, kAllocateOptionNone, file, line);
    const AllocationRootWithSalt root = assign_allocation_root(block, size, label, areaName, objectName);
    push_allocation_root(MemLabelId(label.identifier, root), true);
    return block;
}

void operator delete(void* block, const MemLabelId& label, size_t, const char*, const char*, const char* file,
                     int line) noexcept
{
    free_alloc_internal(block, label, file, line);
}
