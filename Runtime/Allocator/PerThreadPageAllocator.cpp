#include "Runtime/Allocator/PerThreadPageAllocator.h"

#include "Runtime/Allocator/AtomicPageAllocator.h"

void PerThreadPageAllocator::Initialize(AtomicPageAllocator& pages)
{
    m_Pages = &pages;
    AcquireNewPage(kPageSize);
}

void PerThreadPageAllocator::AcquireNewPage(uint32_t size)
{
    m_Used = 0;
    m_Page = static_cast<char*>(m_Pages->AllocatePage(size));
    m_PageSize = size;
}
