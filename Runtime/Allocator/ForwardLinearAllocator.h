#pragma once
// Bump allocation forward through a list of blocks. Single allocations are never freed; purge
// releases everything at once. A request that does not fit the last block starts a new one and
// the rest of the old block is not revisited. No locking.
#include <cstddef>

#include "Runtime/Allocator/LinearAllocatorBase.h"

class ForwardLinearAllocator : public LinearAllocatorBase
{
public:
    ForwardLinearAllocator(size_t blockSize, const MemLabelId& label) : LinearAllocatorBase(blockSize, label) {}
    ~ForwardLinearAllocator();

    // align is a power of two.
    [[nodiscard]] void* allocate(size_t size, size_t align);
};
