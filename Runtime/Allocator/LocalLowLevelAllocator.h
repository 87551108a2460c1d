#pragma once
// Sub-reservations carved from larger reservations of the virtual allocator, for allocators
// that reserve many small ranges (the temporary and job allocators). Released ranges are kept
// until the allocator itself is destroyed.
#include <cstddef>

#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Threads/Mutex.h"

class LocalLowLevelAllocator
{
public:
    LocalLowLevelAllocator(LowLevelVirtualAllocator& virtualAllocator, uint16_t allocatorIdentifier);
    ~LocalLowLevelAllocator();
    LocalLowLevelAllocator(const LocalLowLevelAllocator&) = delete;
    LocalLowLevelAllocator& operator=(const LocalLowLevelAllocator&) = delete;

    [[nodiscard]] void* ReserveMemoryBlock(size_t size);
    void ReleaseMemoryBlock(void*, size_t) {}
    size_t CommitMemory(void* start, size_t size) { return m_VirtualAllocator.CommitMemory(start, size); }
    size_t DecommitMemory(void* start, size_t size) { return m_VirtualAllocator.DecommitMemory(start, size); }
    size_t GetAlignedSize(size_t size) const { return m_VirtualAllocator.RoundUpToPage(size); }

private:
    struct Range
    {
        char* start;
        size_t size;
        Range* next;
    };

    LowLevelVirtualAllocator& m_VirtualAllocator;
    uint16_t m_AllocatorIdentifier;
    Mutex m_Mutex;
    char* m_CurrentStart = nullptr;
    char* m_CurrentPosition = nullptr;
    char* m_CurrentEnd = nullptr;
    Range* m_PreviousRanges = nullptr;
};
