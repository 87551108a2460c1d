#include "Runtime/Allocator/DelayedPointerDeletionManager.h"

#include <cstdio>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Logging/LogAssert.h"

DelayedPointerDeletionManager::~DelayedPointerDeletionManager()
{
    DeallocateLocalMemory();
}

void DelayedPointerDeletionManager::AddPointerToMainThreadDealloc(void* block)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Count + 1 > m_Capacity)
    {
        uint32_t capacity = 2 * m_Capacity;
        if (capacity < 130)
            capacity = 128;
        void** grown = static_cast<void**>(
            LowLevelAllocator::Realloc(m_Pending, capacity * sizeof(void*), m_Capacity * sizeof(void*)));
        if (grown == nullptr)
        {
            // Freeing the block here would enter an allocator this thread must not touch: it is kept.
            ErrorStringMsg("Could not queue the block at %p for deletion on the main thread; it is leaked", block);
            return;
        }
        m_Pending = grown;
        m_Capacity = capacity;
    }
    m_Pending[m_Count++] = block;
    m_HasPending.store(1, std::memory_order_release);
}

void DelayedPointerDeletionManager::CleanupPendingMainThreadPointers()
{
    Mutex::AutoLock lock(m_Mutex);
    CleanupPendingMainThreadPointersLocked();
}

void DelayedPointerDeletionManager::CleanupPendingMainThreadPointersLocked()
{
    m_HasPending.store(0, std::memory_order_release);
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Allocator->Deallocate(m_Pending[i]);
    if (m_Count > m_PeakCount)
        m_PeakCount = m_Count;
    m_Count = 0;
}

void DelayedPointerDeletionManager::DeallocateLocalMemory()
{
    Mutex::AutoLock lock(m_Mutex);
    if (HasPendingDeletions())
        CleanupPendingMainThreadPointersLocked();
    LowLevelAllocator::Free(m_Pending, m_Capacity * sizeof(void*));
    m_Pending = nullptr;
    m_Capacity = 0;
}

void DelayedPointerDeletionManager::WalkAllocations(const char* name, BaseAllocator::AllocationCallback,
                                                    BaseAllocator::RegionBeginCallback regionBeginCallback,
                                                    BaseAllocator::RegionEndCallback regionEndCallback)
{
    Mutex::AutoLock lock(m_Mutex);
    if (regionBeginCallback == nullptr || regionEndCallback == nullptr || m_Pending == nullptr)
        return;
    char regionName[256];
    snprintf(regionName, sizeof(regionName), "%s (Delayed deletion buffer)", name);
    BaseAllocator::MemoryRegionReportingData region = {};
    region.name = regionName;
    region.start = m_Pending;
    region.size = uint64_t(m_Capacity) * sizeof(void*);
    regionBeginCallback(region);
    regionEndCallback();
}

uint32_t DelayedPointerDeletionManager::GetPeakCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_PeakCount;
}
