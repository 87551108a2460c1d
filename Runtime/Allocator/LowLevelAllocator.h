#pragma once
// Raw system-heap blocks for the allocators' own tables, counted in
// MallocTrackingManager::s_MallocLLAllocBytes. Blocks are 16-byte aligned.
#include <cstddef>

class LowLevelAllocator
{
public:
    [[nodiscard]] static void* Malloc(size_t size);
    // Size 0 frees the block and returns null; on failure returns null and leaves the block.
    [[nodiscard]] static void* Realloc(void* block, size_t size, size_t oldSize);
    static void Free(void* block, size_t size);
};
