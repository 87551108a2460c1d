// Placeholder entry points over the C heap; replaced by the memory manager.
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

void* malloc_internal(size_t size, size_t alignment, const MemLabelId&, AllocateOptions, const char*, int)
{
    if (alignment < 16)
        alignment = 16;
    void* block = nullptr;
    return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
}

void* calloc_internal(size_t count, size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                      const char* file, int line)
{
    void* block = malloc_internal(count * size, alignment, label, options, file, line);
    if (block)
        memset(block, 0, count * size);
    return block;
}

void* realloc_internal(void* block, size_t size, size_t, const MemLabelId&, AllocateOptions, const char*, int)
{
    return realloc(block, size);
}

void free_alloc_internal(void* block, const MemLabelId&, const char*, int)
{
    free(block);
}

void* operator new(size_t size, const MemLabelId& label, size_t alignment, const char* file, int line)
{
    return malloc_internal(size, alignment, label, kAllocateOptionNone, file, line);
}

void operator delete(void* block, const MemLabelId& label, size_t, const char* file, int line) noexcept
{
    free_alloc_internal(block, label, file, line);
}
