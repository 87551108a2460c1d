#pragma once
// Every allocation the platform library makes for itself goes through these hooks, which the
// engine's memory manager provides, so that the library's memory carries a label.
#include <cstddef>

namespace OxlenClassic
{
void* Platkit_Internal_Memory_Allocate(size_t size);
void* Platkit_Internal_Memory_Reallocate(void* block, size_t size);
void Platkit_Internal_Memory_Free(void* block);
void* Platkit_Internal_Memory_AlignedAllocate(size_t size, size_t alignment);
void* Platkit_Internal_Memory_AlignedReallocate(void* block, size_t size, size_t alignment);
void Platkit_Internal_Memory_AlignedFree(void* block);
} // namespace OxlenClassic
