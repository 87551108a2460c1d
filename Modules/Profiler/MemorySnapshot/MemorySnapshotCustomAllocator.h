#pragma once
// Creation and removal of a snapshot operation's own allocator and the custom label that routes to
// it (see MemorySnapshotAllocator). Main thread, once per operation.
#include "Runtime/Allocator/MemLabel.h"

class BaseAllocator;

namespace profiling::memory
{
// The operation's allocator and the label it is registered under (kMemDefault while there is none).
struct MemorySnapshotCustomAllocator
{
    BaseAllocator* allocator = nullptr;
    MemLabelId label = kMemDefault;
};

// Nothing when one exists already. A debug allocator when the memory manager runs with debug
// allocators or the command line holds "memorysnapshotdebugallocator", else a snapshot allocator
// sized by the two snapshot diagnostic switches. Both objects live under `ownerLabel`.
void CreateCustomAllocator(MemorySnapshotCustomAllocator& custom, const MemLabelId& ownerLabel);
// Removes the label from the memory manager, then destroys the allocator.
void DestroyCustomAllocator(MemorySnapshotCustomAllocator& custom, const MemLabelId& ownerLabel);
} // namespace profiling::memory
