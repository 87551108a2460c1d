#include "Runtime/Allocator/LocalLowLevelAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

LocalLowLevelAllocator::LocalLowLevelAllocator(LowLevelVirtualAllocator& virtualAllocator, uint16_t allocatorIdentifier)
    : m_VirtualAllocator(virtualAllocator), m_AllocatorIdentifier(allocatorIdentifier)
{
}

LocalLowLevelAllocator::~LocalLowLevelAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    while (Range* range = m_PreviousRanges)
    {
        m_PreviousRanges = range->next;
        m_VirtualAllocator.ReleaseMemoryBlock(range->start, range->size);
        OXLEN_DELETE(range, kMemManager);
    }
    if (m_CurrentStart != nullptr)
        m_VirtualAllocator.ReleaseMemoryBlock(m_CurrentStart, static_cast<size_t>(m_CurrentEnd - m_CurrentStart));
}

void* LocalLowLevelAllocator::ReserveMemoryBlock(size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    size = m_VirtualAllocator.RoundUpToPage(size);
    if (m_CurrentStart == nullptr || static_cast<size_t>(m_CurrentEnd - m_CurrentPosition) < size)
    {
        const size_t rangeSize =
            (size + LowLevelVirtualAllocator::kRegionSize - 1) & ~(LowLevelVirtualAllocator::kRegionSize - 1);
        char* start = static_cast<char*>(m_VirtualAllocator.ReserveMemoryBlock(
            rangeSize, m_AllocatorIdentifier & LowLevelVirtualAllocator::kOwnerMask));
        if (start == nullptr)
            return nullptr;
        if (m_CurrentStart != nullptr)
        {
            m_PreviousRanges = OXLEN_NEW(Range, kMemManager){
                m_CurrentStart, static_cast<size_t>(m_CurrentEnd - m_CurrentStart), m_PreviousRanges};
        }
        m_CurrentStart = start;
        m_CurrentPosition = start;
        m_CurrentEnd = start + rangeSize;
    }
    void* block = m_CurrentPosition;
    m_CurrentPosition += size;
    return block;
}
