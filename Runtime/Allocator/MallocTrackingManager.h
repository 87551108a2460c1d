#pragma once
// Tracking of the memory the allocators take straight from the system heap for their own tables.
#include <atomic>
#include <cstdint>

class MallocTrackingManager
{
public:
    // Bytes currently held through LowLevelAllocator and the virtual allocator's block-map tables.
    static std::atomic<int64_t> s_MallocLLAllocBytes;
};
