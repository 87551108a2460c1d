// Stand-ins for allocation-root entry points that the allocator placeholder does not provide
// yet. Without a memory profiler both leave labels and blocks as they are. Remove this file
// when the memory manager defines them.
#include "Runtime/Allocator/MemoryMacros.h"

MemLabelId SetCurrentMemoryOwner(const MemLabelId& l)
{
    return l;
}

void transfer_ownership(void*, const MemLabelId&, AllocationRootWithSalt) {}
