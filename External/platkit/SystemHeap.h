#pragma once
// The system heap as the engine's system allocators use it: the C heap plus a registry of the
// live blocks it handed out, so that the size query of a pointer the heap never handed out
// answers 0 instead of reading foreign memory (the Linux heap has no such query).
#include <cstddef>

namespace OxlenClassic
{
// alignment above 8 uses an aligned allocation; null when the heap is exhausted.
void* SystemHeap_Allocate(size_t size, size_t alignment);
// Like realloc; null (old block untouched) on failure. Size 0 frees and returns null.
void* SystemHeap_Reallocate(void* block, size_t size);
void SystemHeap_Free(void* block);
// Usable size of a live block of this heap; 0 for any other pointer.
size_t SystemHeap_GetSize(const void* block);
} // namespace OxlenClassic
