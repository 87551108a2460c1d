#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"

TEST(MemoryEntryPoints, ZeroSizeAllocationGivesUsableBlock)
{
    void* block = malloc_internal(0, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    *static_cast<char*>(block) = 1;
    free_alloc_internal(block, kMemDefault, __FILE__, __LINE__);
}
