#include "Runtime/Allocator/GrowableArrayMMU.h"

using namespace OxlenClassic;

GrowableArrayMMUBase::GrowableArrayMMUBase(size_t count, size_t maximumCount, size_t elementSize)
    : m_MaximumCount(maximumCount)
{
    Platkit_Memory_GetPageSizeInfo(&m_PageSizeInfo);
    m_Log2PageSize = static_cast<uint32_t>(63 - __builtin_clzll(m_PageSizeInfo.defaultPageSize));

    const uint64_t pages = PagesFor(maximumCount, elementSize);
    if (pages == 0)
        return;
    Platkit_ErrorState error = {};
    const Platkit_Memory_PageAllocation reservation = Platkit_Memory_AllocatePages(
        m_PageSizeInfo.defaultPageSize, pages, 1, Platkit_Memory_PageState::Reserved, &error);
    if (error.code != Platkit_ErrorCode::Success || reservation.ptr == nullptr)
    {
        m_MaximumCount = 0;
        return;
    }
    m_Base = reservation.ptr;
    m_ReservedPages = pages;
    Resize(count, elementSize);
}

GrowableArrayMMUBase::~GrowableArrayMMUBase()
{
    if (m_Base == nullptr)
        return;
    Platkit_ErrorState error = {};
    Platkit_Memory_ReleasePages({m_Base, m_PageSizeInfo.defaultPageSize, m_ReservedPages}, &error);
}

uint64_t GrowableArrayMMUBase::PagesFor(size_t count, size_t elementSize) const
{
    const uint64_t bytes = static_cast<uint64_t>(count) * elementSize;
    return (bytes + m_PageSizeInfo.defaultPageSize - 1) >> m_Log2PageSize;
}

bool GrowableArrayMMUBase::Resize(size_t count, size_t elementSize)
{
    if (count > m_MaximumCount)
        return false;
    const size_t oldCount = m_Count.load(std::memory_order_relaxed);
    const uint64_t oldPages = PagesFor(oldCount, elementSize);
    const uint64_t newPages = PagesFor(count, elementSize);
    char* const base = static_cast<char*>(m_Base);
    const uint64_t pageSize = m_PageSizeInfo.defaultPageSize;
    Platkit_ErrorState error = {};
    if (newPages > oldPages)
    {
        Platkit_Memory_SetPageState(base + (oldPages << m_Log2PageSize), pageSize, newPages - oldPages,
                                    Platkit_Memory_PageState::ReadWrite, &error);
        if (error.code != Platkit_ErrorCode::Success)
            return false;
    }
    else if (newPages < oldPages)
    {
        Platkit_Memory_SetPageState(base + (newPages << m_Log2PageSize), pageSize, oldPages - newPages,
                                    Platkit_Memory_PageState::Reserved, &error);
    }
    m_Count.store(count, std::memory_order_release);
    return true;
}
