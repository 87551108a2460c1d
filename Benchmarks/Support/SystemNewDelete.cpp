// Benchmark programs replace the global operator new and delete with the system allocator's
// (glibc malloc), ahead of the engine library's replacement: the program's definitions are the
// first the dynamic linker finds, so they serve the whole process. The peers (standard
// containers, absl, {fmt}, oneTBB) then allocate as they do in their own programs, while the
// engine's containers keep allocating through the engine's allocator set under their labels.
// Only engine code that uses plain new (none on the measured paths) moves to malloc with them.
#include <cstdlib>
#include <new>

namespace
{
void* SystemAllocate(size_t size) noexcept
{
    return malloc(size == 0 ? 1 : size);
}

void* SystemAllocateAligned(size_t size, std::align_val_t alignment) noexcept
{
    void* block = nullptr;
    const size_t align =
        static_cast<size_t>(alignment) < sizeof(void*) ? sizeof(void*) : static_cast<size_t>(alignment);
    return posix_memalign(&block, align, size == 0 ? 1 : size) == 0 ? block : nullptr;
}

void* OrThrow(void* block)
{
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
} // namespace

void* operator new(size_t size)
{
    return OrThrow(SystemAllocate(size));
}

void* operator new[](size_t size)
{
    return OrThrow(SystemAllocate(size));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return SystemAllocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return SystemAllocate(size);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return OrThrow(SystemAllocateAligned(size, alignment));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return OrThrow(SystemAllocateAligned(size, alignment));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return SystemAllocateAligned(size, alignment);
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return SystemAllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept
{
    free(block);
}

void operator delete[](void* block) noexcept
{
    free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    free(block);
}

void operator delete(void* block, size_t) noexcept
{
    free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    free(block);
}

void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    free(block);
}

void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    free(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    free(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    free(block);
}
