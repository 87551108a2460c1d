#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Allocator/MallocTrackingManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

std::atomic<int64_t> MallocTrackingManager::s_MallocLLAllocBytes{0};

void* MemoryManager::LowLevelAllocate(size_t size, int alignment)
{
    void* block = nullptr;
    if (alignment > 8)
    {
        if (posix_memalign(&block, static_cast<size_t>(alignment), size) != 0)
            block = nullptr;
    }
    else
    {
        block = malloc(size);
    }
    if (block != nullptr)
        MallocTrackingManager::s_MallocLLAllocBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    return block;
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    size_t total;
    if (__builtin_mul_overflow(count, size, &total))
    {
        FatalErrorString("Overflow in memory allocator.");
        return nullptr;
    }
    void* block = LowLevelAllocate(total, 16);
    if (block != nullptr)
        memset(block, 0, total);
    return block;
}

void* MemoryManager::LowLevelReallocate(void* block, size_t size, size_t oldSize)
{
    if (size == 0)
    {
        LowLevelFree(block, oldSize);
        return nullptr;
    }
    void* newBlock = nullptr;
    if (posix_memalign(&newBlock, 16, size) != 0)
        return nullptr;
    if (block != nullptr)
    {
        const size_t oldUsable = malloc_usable_size(block);
        memcpy(newBlock, block, size < oldUsable ? size : oldUsable);
        free(block);
    }
    MallocTrackingManager::s_MallocLLAllocBytes.fetch_add(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize),
                                                          std::memory_order_relaxed);
    return newBlock;
}

void MemoryManager::LowLevelFree(void* block, size_t size)
{
    if (block == nullptr)
        return;
    free(block);
    MallocTrackingManager::s_MallocLLAllocBytes.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed);
}

void* LowLevelAllocator::Malloc(size_t size)
{
    return MemoryManager::LowLevelAllocate(size, 16);
}

void* LowLevelAllocator::Realloc(void* block, size_t size, size_t oldSize)
{
    return MemoryManager::LowLevelReallocate(block, size, oldSize);
}

void LowLevelAllocator::Free(void* block, size_t size)
{
    MemoryManager::LowLevelFree(block, size);
}
