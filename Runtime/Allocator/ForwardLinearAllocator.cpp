#include "Runtime/Allocator/ForwardLinearAllocator.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr size_t kBlockAlignment = 16;
} // namespace

ForwardLinearAllocator::~ForwardLinearAllocator()
{
    purge(true);
}

void* ForwardLinearAllocator::allocate(size_t size, size_t align)
{
    Block* block = GetLastBlock();
    if (block == nullptr)
        block = AddBlock(size, kBlockAlignment);
    if (block != nullptr)
    {
        const uintptr_t current = reinterpret_cast<uintptr_t>(block->current);
        const uintptr_t aligned = (current + align - 1) & ~uintptr_t(align - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(block->start + block->size);
        if (aligned <= end && size <= end - aligned)
        {
            char* result = block->current + (aligned - current);
            block->current = result + size;
            return result;
        }
    }

    block = AddBlock(size, std::max(kBlockAlignment, align));
    if (block == nullptr)
        return nullptr;
    block->current = block->start + size;
    return block->start;
}
