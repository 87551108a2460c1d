#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstring>

#include "External/platkit/SystemHeap.h"

using namespace OxlenClassic;

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    return SystemHeap_Allocate(size, static_cast<size_t>(alignment));
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (size == 0 || alignment <= 8)
        return SystemHeap_Reallocate(block, size);

    void* newBlock = SystemHeap_Allocate(size, static_cast<size_t>(alignment));
    if (newBlock == nullptr || block == nullptr)
        return newBlock;
    const size_t oldSize = SystemHeap_GetSize(block);
    memcpy(newBlock, block, size < oldSize ? size : oldSize);
    SystemHeap_Free(block);
    return newBlock;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    SystemHeap_Free(block);
}

bool IphoneNewLabelAllocator::Contains(const void* block) const
{
    return block != nullptr && SystemHeap_GetSize(block) != 0;
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* block) const
{
    return SystemHeap_GetSize(block);
}
