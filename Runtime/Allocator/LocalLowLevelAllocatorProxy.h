#pragma once
// The chunked allocator's source of block memory: page-rounded reservations from a local low-level
// allocator, committed for exactly the bytes asked.
#include <cstddef>

#include "Runtime/Allocator/LocalLowLevelAllocator.h"

namespace OxlenClassic
{
namespace detail
{
class LocalLowLevelAllocatorProxy
{
public:
    explicit LocalLowLevelAllocatorProxy(LocalLowLevelAllocator& allocator) : m_Allocator(allocator) {}

    // Null when the reservation or the commit fails.
    [[nodiscard]] void* allocate(size_t size);
    // Decommits the memory; the address range stays reserved until the local allocator is destroyed.
    void deallocate(void* block, size_t size);

private:
    LocalLowLevelAllocator& m_Allocator;
};
} // namespace detail
} // namespace OxlenClassic
