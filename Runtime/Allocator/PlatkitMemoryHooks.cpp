// The platform library's own memory, under the Platkit label.
#include "External/platkit/Platkit_InternalMemory.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace OxlenClassic
{
void* Platkit_Internal_Memory_Allocate(size_t size)
{
    return malloc_internal(size, kDefaultMemoryAlignment, kMemPlatkit, kAllocateOptionNone, __FILE__, __LINE__);
}

void* Platkit_Internal_Memory_Reallocate(void* block, size_t size)
{
    return realloc_internal(block, size, kDefaultMemoryAlignment, kMemPlatkit, kAllocateOptionNone, __FILE__, __LINE__);
}

void Platkit_Internal_Memory_Free(void* block)
{
    free_alloc_internal(block, kMemPlatkit, __FILE__, __LINE__);
}

void* Platkit_Internal_Memory_AlignedAllocate(size_t size, size_t alignment)
{
    return malloc_internal(size, alignment, kMemPlatkit, kAllocateOptionNone, __FILE__, __LINE__);
}

void* Platkit_Internal_Memory_AlignedReallocate(void* block, size_t size, size_t alignment)
{
    return realloc_internal(block, size, alignment, kMemPlatkit, kAllocateOptionNone, __FILE__, __LINE__);
}

void Platkit_Internal_Memory_AlignedFree(void* block)
{
    free_alloc_internal(block, kMemPlatkit, __FILE__, __LINE__);
}
} // namespace OxlenClassic
