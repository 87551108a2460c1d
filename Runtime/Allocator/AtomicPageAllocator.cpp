#include "Runtime/Allocator/AtomicPageAllocator.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/NumberText.h"

AtomicPageAllocator::AtomicPageAllocator(const char* name, const MemLabelId& label) : m_Label(label), m_Name(name) {}

AtomicPageAllocator::~AtomicPageAllocator()
{
    Clear();
}

void* AtomicPageAllocator::AllocatePage(size_t size)
{
    const int32_t index = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    if (index >= kMaxPages)
    {
        FatalErrorMsg("%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name,
                      FormatBytes(kMaxAllowedMemory).c_str());
        return nullptr;
    }
    void* page = malloc_internal(size, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    m_Pages[index] = page;
    return page;
}

void AtomicPageAllocator::Clear()
{
    // The count may stand above the table after a refused request.
    const int32_t count = std::min(m_PageCount.load(std::memory_order_relaxed), kMaxPages);
    for (int32_t i = 0; i < count; ++i)
        free_alloc_internal(m_Pages[i], m_Label, __FILE__, __LINE__);
    m_PageCount.store(0, std::memory_order_relaxed);
}
