#include "Runtime/Allocator/TrackOverflowStackAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

TrackOverflowStackAllocator<kAllocatorModeNormal>::TrackOverflowStackAllocator(void* buffer, size_t size,
                                                                               const char* name,
                                                                               const MemLabelId& overflowLabel)
    : StackAllocator(buffer, size, name), m_OverflowLabel(overflowLabel)
{
}

TrackOverflowStackAllocator<kAllocatorModeNormal>::~TrackOverflowStackAllocator()
{
    for (void* p : m_OverflowAllocations)
        free_alloc_internal(p, m_OverflowLabel, __FILE__, __LINE__);
}

void* TrackOverflowStackAllocator<kAllocatorModeNormal>::Allocate(size_t size, int alignment)
{
    if (void* p = StackAllocator::Allocate(size, alignment))
        return p;
    void* p =
        malloc_internal(size, static_cast<size_t>(alignment), m_OverflowLabel, kAllocateOptionNone, __FILE__, __LINE__);
    if (p != nullptr)
        m_OverflowAllocations.push_back(p);
    return p;
}

ptrdiff_t TrackOverflowStackAllocator<kAllocatorModeNormal>::FindOverflowAllocation(const void* p) const
{
    for (size_t i = 0; i < m_OverflowAllocations.size(); ++i)
    {
        if (m_OverflowAllocations[i] == p)
            return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

bool TrackOverflowStackAllocator<kAllocatorModeNormal>::TryDeallocate(void* p)
{
    if (StackAllocator::TryDeallocate(p))
        return true;
    const ptrdiff_t index = FindOverflowAllocation(p);
    if (index < 0)
        return false;
    m_OverflowAllocations.erase_swap_back(m_OverflowAllocations.begin() + index);
    free_alloc_internal(p, m_OverflowLabel, __FILE__, __LINE__);
    return true;
}

bool TrackOverflowStackAllocator<kAllocatorModeNormal>::Contains(const void* p) const
{
    return IsInCommittedRange(p) || FindOverflowAllocation(p) >= 0;
}

size_t TrackOverflowStackAllocator<kAllocatorModeNormal>::GetPtrSize(const void* p) const
{
    if (IsInCommittedRange(p))
        return ReadSize(p);
    MemoryManager* manager = GetMemoryManagerPtr();
    return manager != nullptr && FindOverflowAllocation(p) >= 0 ? manager->GetRequestedPointerSize(p, m_OverflowLabel)
                                                                : 0;
}
