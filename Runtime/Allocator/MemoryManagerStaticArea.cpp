#include "Runtime/Allocator/MemoryManagerStaticArea.h"

#include <atomic>

namespace
{
// Sized for the largest allocator set (the dynamic heap set with every optional allocator).
constexpr size_t kStaticAreaSize = 2 * 1024 * 1024;
alignas(64) unsigned char s_StaticArea[kStaticAreaSize];
std::atomic<size_t> s_StaticAreaUsed{0};
} // namespace

void* AllocateFromStaticArea(size_t size, size_t alignment)
{
    size_t offset = s_StaticAreaUsed.load(std::memory_order_relaxed);
    size_t start;
    do
    {
        start = (offset + alignment - 1) & ~(alignment - 1);
        if (start + size > kStaticAreaSize)
            __builtin_trap(); // the area is sized for the largest allocator set
    } while (!s_StaticAreaUsed.compare_exchange_weak(offset, start + size, std::memory_order_relaxed));
    return s_StaticArea + start;
}
