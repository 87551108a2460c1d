#include "Runtime/Allocator/DualThreadAllocator.h"

#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DelayedPointerDeletionManager.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Serialises the creation of every dual-thread allocator's deletion queue.
Mutex s_DelayedDeletionCreationMutex;

constexpr LowLevelVirtualAllocator::BlockInfo kOwnerMask = LowLevelVirtualAllocator::kOwnerMask;
constexpr size_t kMaxBucketAlignment = 16;
} // namespace

template <class UnderlyingAllocator>
LowLevelVirtualAllocator::BlockInfo
DualThreadAllocator<UnderlyingAllocator>::LowLevelAllocator::GetBlockInfoFromPointer(const void* pointer) const
{
    const BlockInfo info = m_RealAllocator->GetBlockInfoFromPointer(pointer);
    return (info & 0xFFFFF800) | ((info >> 11) & kOwnerMask);
}

template <class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::LowLevelAllocator::ReserveMemoryBlock(size_t size, BlockInfo info)
{
    return m_RealAllocator->ReserveMemoryBlock(size, (info & 0xFFC00000) | ((info & kOwnerMask) << 11) |
                                                         (m_OwnerIdentifier & kOwnerMask));
}

template <class UnderlyingAllocator>
DualThreadAllocator<UnderlyingAllocator>::DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator,
                                                              UnderlyingAllocator* mainAllocator,
                                                              UnderlyingAllocator* threadAllocator,
                                                              LowLevelVirtualAllocator* lowLevelAllocator)
    : BaseAllocator(name), m_BucketAllocator(bucketAllocator), m_MainAllocator(mainAllocator),
      m_ThreadAllocator(threadAllocator), m_LowLevelAllocator(lowLevelAllocator, m_AllocatorIdentifier)
{
    m_MainAllocator->SetLowLevelAllocator(&m_LowLevelAllocator);
    m_ThreadAllocator->SetLowLevelAllocator(&m_LowLevelAllocator);
}

template <class UnderlyingAllocator>
DualThreadAllocator<UnderlyingAllocator>::~DualThreadAllocator()
{
    if (DelayedPointerDeletionManager* queue = m_DelayedDeletion.exchange(nullptr))
        OXLEN_DELETE(queue, kMemManager);
    // The heaps may outlive this allocator: they release their reservations without the wrapper.
    m_MainAllocator->SetLowLevelAllocator(m_LowLevelAllocator.GetRealAllocator());
    m_ThreadAllocator->SetLowLevelAllocator(m_LowLevelAllocator.GetRealAllocator());
}

template <class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::IsBucketPointer(const void* ptr) const
{
    return m_BucketAllocator != nullptr && m_BucketAllocator->Contains(ptr);
}

template <class UnderlyingAllocator>
UnderlyingAllocator* DualThreadAllocator<UnderlyingAllocator>::GetCurrentAllocator() const
{
    return CurrentThread::IsMainThread() ? m_MainAllocator : m_ThreadAllocator;
}

template <class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::FreeQueuedBlocks()
{
    DelayedPointerDeletionManager* queue = m_DelayedDeletion.load(std::memory_order_acquire);
    if (queue != nullptr && queue->HasPendingDeletions())
        queue->CleanupPendingMainThreadPointers();
}

template <class UnderlyingAllocator>
DelayedPointerDeletionManager& DualThreadAllocator<UnderlyingAllocator>::GetOrCreateDelayedDeletion()
{
    if (DelayedPointerDeletionManager* queue = m_DelayedDeletion.load(std::memory_order_acquire))
        return *queue;
    Mutex::AutoLock lock(s_DelayedDeletionCreationMutex);
    DelayedPointerDeletionManager* queue = m_DelayedDeletion.load(std::memory_order_acquire);
    if (queue == nullptr)
    {
        // The queue is the allocator's own memory, not that of whatever the worker is doing.
        const bool pushed = push_allocation_root(kMemManager, false);
        queue = OXLEN_NEW(DelayedPointerDeletionManager, kMemManager)(m_MainAllocator);
        if (pushed)
            pop_allocation_root();
        m_DelayedDeletion.store(queue, std::memory_order_release);
    }
    return *queue;
}

template <class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::Allocate(size_t size, int alignment)
{
    if (m_BucketAllocator != nullptr && alignment <= static_cast<int>(kMaxBucketAlignment) &&
        size <= m_BucketAllocator->GetMaxAllocationSize())
    {
        if (void* block = m_BucketAllocator->Allocate(size, alignment))
            return block;
    }
    return AllocateFromHeaps(size, alignment);
}

template <class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::AllocateFromHeaps(size_t size, int alignment)
{
    UnderlyingAllocator* heap = GetCurrentAllocator();
    if (heap == m_MainAllocator)
        FreeQueuedBlocks();
    return heap->Allocate(size, alignment);
}

template <class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::TryDeallocate(void* ptr)
{
    if (IsBucketPointer(ptr))
    {
        m_BucketAllocator->Deallocate(ptr);
        return true;
    }
    UnderlyingAllocator* heap = GetCurrentAllocator();
    if (heap->Contains(ptr))
    {
        heap->Deallocate(ptr);
        return true;
    }
    if (!Contains(ptr))
        return false;
    if (heap == m_ThreadAllocator)
    {
        // A main-heap block: only the main thread may enter that heap.
        GetOrCreateDelayedDeletion().AddPointerToMainThreadDealloc(ptr);
        return true;
    }
    return m_ThreadAllocator->TryDeallocate(ptr);
}

template <class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::Reallocate(void* ptr, size_t size, int alignment)
{
    if (IsBucketPointer(ptr))
    {
        if (alignment <= static_cast<int>(kMaxBucketAlignment) && size <= m_BucketAllocator->GetMaxAllocationSize())
        {
            if (void* block = m_BucketAllocator->Reallocate(ptr, size, alignment))
                return block;
        }
        void* block = Allocate(size, alignment);
        if (block == nullptr)
            return nullptr;
        const size_t oldSize = m_BucketAllocator->GetPtrSize(ptr);
        memcpy(block, ptr, oldSize < size ? oldSize : size);
        m_BucketAllocator->Deallocate(ptr);
        return block;
    }

    UnderlyingAllocator* heap = GetCurrentAllocator();
    if (heap->Contains(ptr))
        return heap->Reallocate(ptr, size, alignment);

    UnderlyingAllocator* other = heap == m_MainAllocator ? m_ThreadAllocator : m_MainAllocator;
    // A block of neither heap has no size to copy.
    if (!other->Contains(ptr))
        return nullptr;
    const size_t oldSize = other->GetPtrSize(ptr);
    void* block = heap->Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    memcpy(block, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return block;
}

template <class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::Contains(const void* ptr) const
{
    if (IsBucketPointer(ptr))
        return true;
    const LowLevelVirtualAllocator::BlockInfo info =
        m_LowLevelAllocator.GetRealAllocator()->GetBlockInfoFromPointer(ptr);
    return LowLevelVirtualAllocator::GetOwner(info) == (m_AllocatorIdentifier & kOwnerMask);
}

template <class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetPtrSize(const void* ptr) const
{
    if (IsBucketPointer(ptr))
        return m_BucketAllocator->GetPtrSize(ptr);
    // Reads only the header and the owner information: serves blocks of both heaps.
    return m_MainAllocator->GetPtrSize(ptr);
}

template <class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetRequestedPtrSize(const void* ptr) const
{
    return AllocationHeader::GetRequestedSize(ptr);
}

template <class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::GetProfilerHeader(const void* ptr) const
{
    return AllocationHeader::GetProfilerHeader(ptr);
}

template <class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    return m_MainAllocator->GetAllocatedMemorySize() + m_ThreadAllocator->GetAllocatedMemorySize();
}

template <class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetBookKeepingMemorySize() const
{
    return m_MainAllocator->GetBookKeepingMemorySize() + m_ThreadAllocator->GetBookKeepingMemorySize();
}

template <class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetReservedMemorySize() const
{
    return m_MainAllocator->GetReservedMemorySize() + m_ThreadAllocator->GetReservedMemorySize();
}

template <class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetNumberOfAllocations() const
{
    return m_MainAllocator->GetNumberOfAllocations() + m_ThreadAllocator->GetNumberOfAllocations();
}

template <class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::CheckIntegrity()
{
    m_ThreadAllocator->CheckIntegrity();
    if (CurrentThread::IsMainThread())
        m_MainAllocator->CheckIntegrity();
    return true;
}

template <class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::ValidateIntegrity(const void* ptr)
{
    return AllocationHeader::ValidateIntegrity(AllocationHeader::GetRawStart(ptr));
}

template <class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::WalkAllocations(AllocationCallback allocationCallback,
                                                               RegionBeginCallback regionBeginCallback,
                                                               RegionEndCallback regionEndCallback) const
{
    if (DelayedPointerDeletionManager* queue = m_DelayedDeletion.load(std::memory_order_acquire))
        queue->WalkAllocations(m_Name, allocationCallback, regionBeginCallback, regionEndCallback);
    m_MainAllocator->WalkAllocations(allocationCallback, regionBeginCallback, regionEndCallback);
    m_ThreadAllocator->WalkAllocations(allocationCallback, regionBeginCallback, regionEndCallback);
}

template <class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    if (CurrentThread::IsMainThread())
    {
        if (DelayedPointerDeletionManager* queue = m_DelayedDeletion.load(std::memory_order_acquire))
            queue->DeallocateLocalMemory();
    }
    m_MainAllocator->ThreadCleanup();
    m_ThreadAllocator->ThreadCleanup();
}

template <class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    if (CurrentThread::IsMainThread())
    {
        if (DelayedPointerDeletionManager* queue = m_DelayedDeletion.load(std::memory_order_acquire))
        {
            if (cleanup)
                ThreadCleanup();
            else
                queue->CleanupPendingMainThreadPointers();
        }
    }
    m_MainAllocator->FrameMaintenance(cleanup);
    m_ThreadAllocator->FrameMaintenance(cleanup);
}

template <class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::PrintDetailedMemoryStatistics(int indent) const
{
    char prefix[128];
    const int length = indent * 4 < 0 ? 0 : (indent * 4 < 127 ? indent * 4 : 127);
    memset(prefix, ' ', static_cast<size_t>(length));
    prefix[length] = '\0';
    DelayedPointerDeletionManager* queue = m_DelayedDeletion.load(std::memory_order_acquire);
    printf_console("%s[%s] Dual Thread Allocator\n", prefix, m_Name);
    printf_console("%s  Peak main deferred allocation count %i\n", prefix,
                   queue != nullptr ? static_cast<int>(queue->GetPeakCount()) : 0);
    if (m_BucketAllocator != nullptr)
        m_BucketAllocator->PrintDetailedMemoryStatistics(indent + 1);
    m_MainAllocator->PrintDetailedMemoryStatistics(indent + 1);
    m_ThreadAllocator->PrintDetailedMemoryStatistics(indent + 1);
}

template class DualThreadAllocator<DynamicHeapAllocator>;
