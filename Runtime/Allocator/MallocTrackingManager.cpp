#include "Runtime/Allocator/MallocTrackingManager.h"

std::atomic<int64_t> MallocTrackingManager::s_MallocOverrideBytes{0};

size_t MallocTrackingManager::GetOverrideBytes()
{
    const int64_t beyondLowLevel =
        s_MallocOverrideBytes.load(std::memory_order_relaxed) - s_MallocLLAllocBytes.load(std::memory_order_relaxed);
    return beyondLowLevel > 0 ? static_cast<size_t>(beyondLowLevel) : 0;
}
