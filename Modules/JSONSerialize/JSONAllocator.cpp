#include "Modules/JSONSerialize/JSONDocument.h"

namespace
{
constexpr size_t kJSONAlignment = 16;
}

void* JSONAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return OXLEN_MALLOC_ALIGNED(kMemTempAlloc, size, kJSONAlignment);
}

void* JSONAllocator::Realloc(void* block, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(block);
        return nullptr;
    }
    return OXLEN_REALLOC_ALIGNED(kMemTempAlloc, block, newSize, kJSONAlignment);
}

void JSONAllocator::Free(void* block)
{
    if (block != nullptr)
        OXLEN_FREE(kMemTempAlloc, block);
}
