// Allocation roots do nothing until the memory profiler exists. Weak, so that the memory manager's
// own definitions take their place as soon as they are linked in.
#include "Runtime/Allocator/MemoryMacros.h"

__attribute__((weak)) bool push_allocation_root(MemLabelId, bool)
{
    return false;
}

__attribute__((weak)) void pop_allocation_root() {}
