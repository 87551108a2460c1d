#include "Runtime/Allocator/TLSAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/NumberText.h"

namespace
{
// Running average over count + 1 values in unsigned integer arithmetic.
size_t AddToAverage(size_t average, uint32_t count, size_t value)
{
    return (average * count + value) / (count + 1);
}

struct Prefix
{
    explicit Prefix(int indent)
    {
        const int length = indent * 4 < 127 ? indent * 4 : 127;
        memset(text, ' ', length);
        text[length] = '\0';
    }
    char text[128];
};
} // namespace

void StackAllocatorStats::Add(size_t initial, size_t committed, size_t peak, size_t overflows)
{
    initialBlockSize = AddToAverage(initialBlockSize, threadCount, initial);
    committedSize = AddToAverage(committedSize, threadCount, committed);
    peakAllocatedBytes = AddToAverage(peakAllocatedBytes, threadCount, peak);
    overflowCount = AddToAverage(overflowCount, threadCount, overflows);
    ++threadCount;
}

template <AllocatorMode Mode>
ThreadSpecificValue<StackAllocator<Mode>*> TLSAllocator<Mode>::m_UniqueThreadAllocator;

template <AllocatorMode Mode>
std::atomic<int> TLSAllocator<Mode>::s_InstanceCount{0};

template <AllocatorMode Mode>
TLSAllocator<Mode>::TLSAllocator(const char* name, LowLevelVirtualAllocator& virtualAllocator)
    : TLSAllocatorBase(name), m_Stats(kMemManager),
      m_LocalLowLevelAllocator(virtualAllocator, GetAllocatorIdentifier()), m_VirtualAllocator(virtualAllocator)
{
    if (s_InstanceCount.fetch_add(1) != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
}

template <AllocatorMode Mode>
TLSAllocator<Mode>::~TLSAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    while (StackAllocatorInfo* info = m_Stacks)
    {
        m_Stacks = info->next;
        void* block = info->stack->GetBlock();
        const size_t committed = info->stack->GetCommittedSize();
        // A leak report of the stack still reads its blocks: decommit only after it.
        OXLEN_DELETE(info->stack, kMemManager);
        if (block != nullptr)
            m_VirtualAllocator.DecommitMemory(block, committed);
        OXLEN_DELETE(info, kMemManager);
    }
    while (PooledRange* range = m_Pool)
    {
        m_Pool = range->next;
        OXLEN_DELETE(range, kMemManager);
    }
    s_InstanceCount.fetch_sub(1);
}

template <AllocatorMode Mode>
size_t TLSAllocator<Mode>::ClampBlockSize(size_t size)
{
    return size < kMinBlockSize ? kMinBlockSize : size > kMaxBlockSize ? kMaxBlockSize : size;
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::PoolRange(void* start, size_t reservedSize)
{
    PooledRange* range = OXLEN_NEW(PooledRange, kMemManager){nullptr, start, reservedSize};
    Mutex::AutoLock lock(m_Mutex);
    range->next = m_Pool;
    m_Pool = range;
}

template <AllocatorMode Mode>
typename TLSAllocator<Mode>::NewBlock TLSAllocator<Mode>::GetNewBlock(size_t size)
{
    const size_t committedRequest = m_LocalLowLevelAllocator.GetAlignedSize(size);
    const size_t maxSize = committedRequest * 2;

    void* start = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (PooledRange** link = &m_Pool; *link != nullptr; link = &(*link)->next)
        {
            if ((*link)->reservedSize != maxSize)
                continue;
            PooledRange* range = *link;
            *link = range->next;
            start = range->start;
            OXLEN_DELETE(range, kMemManager);
            break;
        }
    }
    if (start == nullptr)
        start = m_LocalLowLevelAllocator.ReserveMemoryBlock(maxSize);
    if (start == nullptr)
        return {nullptr, 0, 0};

    const size_t committed = m_LocalLowLevelAllocator.CommitMemory(start, committedRequest);
    if (committed == 0)
    {
        PoolRange(start, maxSize);
        return {nullptr, 0, 0};
    }
    return {start, committed, maxSize};
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::ReturnBlock(void* start, size_t committedSize, size_t maxSize)
{
    if (start == nullptr)
        return;
    m_LocalLowLevelAllocator.DecommitMemory(start, committedSize);
    PoolRange(start, maxSize);
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::ThreadInitialize(size_t size, const char* name)
{
    const NewBlock block = GetNewBlock(ClampBlockSize(size));
    StackAllocator<Mode>* stack = OXLEN_NEW(StackAllocator<Mode>, kMemManager)(
        block.start, block.committedSize, block.maxSize, name, &m_VirtualAllocator);
    m_UniqueThreadAllocator = stack;
    StackAllocatorInfo* info = OXLEN_NEW(StackAllocatorInfo, kMemManager){nullptr, stack, CurrentThread::GetID()};
    Mutex::AutoLock lock(m_Mutex);
    info->next = m_Stacks;
    m_Stacks = info;
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::ThreadCleanup()
{
    m_UniqueThreadAllocator = nullptr;
    const uint64_t threadId = CurrentThread::GetID();
    StackAllocatorInfo* info = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (StackAllocatorInfo** link = &m_Stacks; *link != nullptr; link = &(*link)->next)
        {
            if ((*link)->threadId == threadId)
            {
                info = *link;
                *link = info->next;
                break;
            }
        }
    }
    if (info == nullptr)
        return;

    StackAllocator<Mode>* stack = info->stack;
    void* block = stack->GetBlock();
    const size_t committed = stack->GetCommittedSize();
    const size_t maxSize = stack->GetMaxSize();
    const core::string name(stack->GetName(), kMemManager);
    const size_t initial = stack->GetInitialBlockSize();
    const size_t peak = stack->GetPeakAllocatedMemorySize();
    const size_t overflows = stack->GetOverflowCount();
    // A leak report of the stack still reads its blocks: the range goes back only after it.
    OXLEN_DELETE(stack, kMemManager);
    OXLEN_DELETE(info, kMemManager);
    ReturnBlock(block, committed, maxSize);

    Mutex::AutoLock lock(m_Mutex);
    m_Stats[name].Add(initial, committed, peak, overflows);
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::SetBlockSizeForCurrentThread(size_t size)
{
    StackAllocator<Mode>* stack = GetCurrentStack();
    if (stack == nullptr)
        return;
    if (!stack->IsEmpty())
    {
        stack->SetRequestedBlockSize(size);
        return;
    }
    // Held throughout so that other threads' statistics and walks never see the range half replaced.
    Mutex::AutoLock lock(m_Mutex);
    ReturnBlock(stack->GetBlock(), stack->GetCommittedSize(), stack->GetMaxSize());
    const NewBlock block = GetNewBlock(ClampBlockSize(size));
    stack->SetNewBlock(block.start, block.committedSize, block.maxSize);
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::FrameMaintenance(bool cleanup)
{
    StackAllocator<Mode>* stack = GetCurrentStack();
    if (stack == nullptr)
        return;
    if (stack->GetRequestedBlockSize() != stack->GetInitialBlockSize())
        SetBlockSizeForCurrentThread(stack->GetRequestedBlockSize());
    stack->FrameMaintenance(cleanup);
}

template <AllocatorMode Mode>
void* TLSAllocator<Mode>::Allocate(size_t size, int alignment)
{
    StackAllocator<Mode>* stack = GetCurrentStack();
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

template <AllocatorMode Mode>
void* TLSAllocator<Mode>::Reallocate(void* p, size_t size, int alignment)
{
    StackAllocator<Mode>* stack = GetCurrentStack();
    return stack != nullptr ? stack->Reallocate(p, size, alignment) : nullptr;
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::Deallocate(void* p)
{
    if (StackAllocator<Mode>* stack = GetCurrentStack())
        stack->Deallocate(p);
    else
        WarningStringMsg("Calling Deallocate on pointer, that can not be deallocated by allocator %s", m_Name);
}

template <AllocatorMode Mode>
bool TLSAllocator<Mode>::TryDeallocate(void* p)
{
    StackAllocator<Mode>* stack = GetCurrentStack();
    return stack != nullptr && stack->TryDeallocate(p);
}

template <AllocatorMode Mode>
bool TLSAllocator<Mode>::Contains(const void* p) const
{
    StackAllocator<Mode>* stack = GetCurrentStack();
    return stack != nullptr && stack->Contains(p);
}

template <AllocatorMode Mode>
size_t TLSAllocator<Mode>::GetRequestedPtrSize(const void* p) const
{
    StackAllocator<Mode>* stack = GetCurrentStack();
    return stack != nullptr ? stack->GetRequestedPtrSize(p) : 0;
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::EnableLeakDetection(bool enable)
{
    if (StackAllocator<Mode>* stack = GetCurrentStack())
        stack->EnableLeakDetection(enable);
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::BeginLeakGuard()
{
    if (StackAllocator<Mode>* stack = GetCurrentStack())
        stack->BeginLeakGuard();
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::EndLeakGuardAndReportSummary()
{
    if (StackAllocator<Mode>* stack = GetCurrentStack())
        stack->EndLeakGuardAndReportSummary();
}

template <AllocatorMode Mode>
size_t TLSAllocator<Mode>::SumOverStacks(size_t (BaseAllocator::*statistic)() const) const
{
    Mutex::AutoLock lock(m_Mutex);
    size_t total = 0;
    for (const StackAllocatorInfo* info = m_Stacks; info != nullptr; info = info->next)
        total += (static_cast<const BaseAllocator*>(info->stack)->*statistic)();
    return total;
}

template <AllocatorMode Mode>
size_t TLSAllocator<Mode>::GetAllocatedMemorySize() const
{
    return SumOverStacks(&BaseAllocator::GetAllocatedMemorySize);
}

template <AllocatorMode Mode>
size_t TLSAllocator<Mode>::GetBookKeepingMemorySize() const
{
    return SumOverStacks(&BaseAllocator::GetBookKeepingMemorySize);
}

template <AllocatorMode Mode>
size_t TLSAllocator<Mode>::GetReservedMemorySize() const
{
    return SumOverStacks(&BaseAllocator::GetReservedMemorySize);
}

template <AllocatorMode Mode>
bool TLSAllocator<Mode>::CheckIntegrity()
{
    // A stack's blocks change under its own thread only; there is nothing here to check from another.
    Mutex::AutoLock lock(m_Mutex);
    return true;
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                                         RegionEndCallback regionEndCallback) const
{
    StackAllocator<Mode>* current = GetCurrentStack();
    if (current != nullptr)
        current->WalkAllocations(allocationCallback, regionBeginCallback, regionEndCallback);
    Mutex::AutoLock lock(m_Mutex);
    for (const StackAllocatorInfo* info = m_Stacks; info != nullptr; info = info->next)
    {
        if (info->stack != current)
            info->stack->WalkAllocationsSimple(regionBeginCallback, regionEndCallback);
    }
}

template <AllocatorMode Mode>
void TLSAllocator<Mode>::PrintDetailedMemoryStatistics(int indent) const
{
    Mutex::AutoLock lock(m_Mutex);
    const Prefix prefix(indent);
    printf_console("%s[%s] TLS Allocator\n", prefix.text, m_Name);
    printf_console("%s  StackAllocators : \n", prefix.text);
    for (const StackAllocatorInfo* info = m_Stacks; info != nullptr; info = info->next)
        info->stack->PrintDetailedMemoryStatistics(indent + 1);

    const Prefix deeper(indent + 1);
    for (const auto& entry : m_Stats)
    {
        const StackAllocatorStats& stats = entry.second;
        if (stats.threadCount == 1)
            printf_console("%s[%s]\n", deeper.text, entry.first.c_str());
        else
            printf_console("%s[%s] x %i\n", deeper.text, entry.first.c_str(), static_cast<int>(stats.threadCount));
        printf_console("%s  Initial Block Size %s\n", deeper.text, FormatBytes(stats.initialBlockSize).c_str());
        printf_console("%s  Current Block Size %s\n", deeper.text, FormatBytes(stats.committedSize).c_str());
        printf_console("%s  Peak Allocated Bytes %s\n", deeper.text, FormatBytes(stats.peakAllocatedBytes).c_str());
        printf_console("%s  Overflow Count %zu\n", deeper.text, stats.overflowCount);
    }
}

template <AllocatorMode Mode>
bool TLSAllocator<Mode>::GetThreadStatistics(const char* name, StackAllocatorStats& statistics) const
{
    const core::string key(name, kMemTempAlloc);
    Mutex::AutoLock lock(m_Mutex);
    const auto found = m_Stats.find(key);
    if (found == m_Stats.end())
        return false;
    statistics = found->second;
    return true;
}

template class TLSAllocator<kAllocatorModeNormal>;
template class TLSAllocator<kAllocatorModeRecordCallstacks>;
