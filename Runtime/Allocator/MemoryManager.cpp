#include "Runtime/Allocator/MemoryManager.h"

#include <mutex>
#include <new>

#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LeakDetection.h"
#include "Runtime/Allocator/MallocTrackingManager.h"
#include "Runtime/Allocator/MemoryLock.h"
#include "Runtime/Allocator/MemoryManagerStaticArea.h"
#include "Runtime/Allocator/MemorySetup.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Threads/CurrentThread.h"

MemoryManager* MemoryManager::g_MemoryManager = nullptr;

namespace
{
std::once_flag s_InitializeOnce;

const char* const kMemLabelNames[kMemLabelCount] = {
#define OXLEN_MEM_LABEL(name, number) #name,
#include "Runtime/Allocator/MemLabelTable.def"
#undef OXLEN_MEM_LABEL
};
} // namespace

MemoryManager::MemoryLock* g_MemoryLock = nullptr;

MemoryManager* MemoryManager::InitializeMemoryLazily()
{
    std::call_once(s_InitializeOnce, &MemoryManager::InitializeMemory);
    return g_MemoryManager;
}

MemoryManager::MemoryManager()
{
    for (int i = 0; i < kMemMaxCustomAllocators; ++i)
    {
        m_CustomAllocators[i] = static_cast<uintptr_t>(i + 1);
        m_CustomAllocatorFallbacks[i] = kMemInvalidLabelId;
    }
    for (LabelInfo& info : m_Labels)
    {
        info.allocator = nullptr;
        info.threadLabel = kMemInvalidLabelId;
        info.mainThreadFallback = kMemInvalidLabelId;
        info.workerThreadFallback = kMemInvalidLabelId;
        info.allocatedBytes.store(0, std::memory_order_relaxed);
        info.allocationCount.store(0, std::memory_order_relaxed);
    }
    m_VirtualAllocator = NewInStaticArea<VirtualAllocator>();
    m_AllocationLogCallbacks.Register(&LogAllocationToConsole);
    m_DeallocationLogCallbacks.Register(&LogDeallocationToConsole);
}

void MemoryManager::InitializeMemory()
{
    if (g_MemoryManager != nullptr)
    {
        FatalErrorString("Memory manager is already initialized!");
        return;
    }
    g_MemoryLock = NewInStaticArea<MemoryLock>();
    MemoryManager* manager =
        new (AllocateFromStaticArea(sizeof(MemoryManager), alignof(MemoryManager))) MemoryManager();
    g_MemoryManager = manager;
    manager->InitializeFallbackAllocators();
}

void MemoryManager::InitializeFallbackAllocators()
{
    m_MallocTracking = NewInStaticArea<MallocTrackingManager>();
    m_SystemAllocator = NewInStaticArea<IphoneNewLabelAllocator>();
    PointAllLabelsAt(m_SystemAllocator);
}

void MemoryManager::PointAllLabelsAt(BaseAllocator* allocator)
{
    m_SmallBlocks = nullptr;
    m_SmallBlockLimit = 0;
    for (LabelInfo& info : m_Labels)
    {
        info.allocator = allocator;
        info.dualThreadAllocator = nullptr;
    }
}

void MemoryManager::ResolveDualThreadLabels()
{
    for (LabelInfo& info : m_Labels)
    {
        info.dualThreadAllocator = nullptr;
        for (int i = 0; i < m_AllocatorCount; ++i)
        {
            // Only the dual-thread allocators have heaps filed at their list position.
            if (m_Allocators[i] == info.allocator && m_MainThreadAllocators[i] != nullptr)
                info.dualThreadAllocator = static_cast<DualThreadAllocator<DynamicHeapAllocator>*>(m_Allocators[i]);
        }
    }
    // Every dual-thread allocator of the set shares the one bucket allocator.
    m_SmallBlocks = static_cast<BucketAllocator*>(m_BucketAllocator);
    m_SmallBlockLimit = m_SmallBlocks != nullptr ? m_SmallBlocks->GetMaxAllocationSize() : 0;
}

void MemoryManager::AppendAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount >= kMaxAllocators)
        __builtin_trap(); // the list is sized for the largest allocator set
    m_Allocators[m_AllocatorCount++] = allocator;
}

void MemoryManager::StaticDestroy()
{
    if (g_MemoryManager != nullptr)
        g_MemoryManager->ThreadCleanup();
}

void MemoryManager::ThreadInitialize(size_t size, const char* name)
{
    if (size != 0 && !m_DebugAllocatorInUse && m_TempAllocator != nullptr)
        m_TempAllocator->ThreadInitialize(size, name);
}

size_t MemoryManager::GetTempAllocatorSize()
{
    const StackAllocatorBase* stack = m_TempAllocator != nullptr ? m_TempAllocator->GetCurrentAllocator() : nullptr;
    return stack != nullptr ? stack->GetInitialBlockSize() : 0;
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->SetBlockSizeForCurrentThread(size);
}

bool MemoryManager::SetTempAllocatorRequestedSize(size_t size)
{
    if (m_TempAllocator == nullptr)
        return false;
    const size_t minimum = memorysetup::gTempAllocatorSizeMain[0];
    m_TempAllocator->SetBlockSizeForCurrentThread(size > minimum ? size : minimum);
    return true;
}

void MemoryManager::ThreadTempAllocFrameMaintenance()
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(false);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (CurrentThread::IsMainThread())
        LeakDetection::FrameMaintenance(cleanup);
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::BeginLeakGuard()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->BeginLeakGuard();
}

void MemoryManager::EndLeakGuardAndReportSummary()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->EndLeakGuardAndReportSummary();
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->ThreadCleanup();

    if (!CurrentThread::IsMainThread())
    {
        if (MemoryProfiler::s_MemoryProfiler != nullptr)
            MemoryProfiler::s_MemoryProfiler->ThreadCleanup();
        if (m_BucketAllocator != nullptr)
            m_BucketAllocator->ThreadCleanup();
        if (m_ProfilerBucketAllocator != nullptr)
            m_ProfilerBucketAllocator->ThreadCleanup();
        return;
    }

    MemoryProfiler::StaticDestroy();
    m_Ready = false;
    m_DebugAllocatorInUse = false;
    m_TempAllocator = nullptr;
    m_FastTempAllocator = nullptr;
    PointAllLabelsAt(m_SystemAllocator);
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        DestroyInStaticArea(m_Allocators[i]);
        DestroyInStaticArea(m_MainThreadAllocators[i]);
        DestroyInStaticArea(m_ThreadAllocators[i]);
    }
    m_AllocatorCount = 0;
    DestroyInStaticArea(m_ProfilerBucketAllocator);
    DestroyInStaticArea(m_BucketAllocator);
}

MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const uintptr_t slot = m_FirstFreeCustomSlot;
    if (slot >= static_cast<uintptr_t>(kMemMaxCustomAllocators))
    {
        ErrorStringMsg("Cannot add a custom allocator: all %d custom allocator slots are taken",
                       kMemMaxCustomAllocators);
        return MemLabelId(kMemInvalidLabelId);
    }
    m_FirstFreeCustomSlot = m_CustomAllocators[slot];
    m_CustomAllocators[slot] = reinterpret_cast<uintptr_t>(allocator);
    m_CustomAllocatorFallbacks[slot] = kMemInvalidLabelId;
    ++m_CustomAllocatorCount;
    return MemLabelId(static_cast<MemLabelIdentifier>(kMemFirstCustomLabel + slot));
}

BaseAllocator* MemoryManager::RemoveCustomAllocator(const MemLabelId& label)
{
    const int slot = label.identifier - kMemFirstCustomLabel;
    if (slot < 0 || slot >= kMemMaxCustomAllocators)
        return nullptr;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const uintptr_t value = m_CustomAllocators[slot];
    if (value <= static_cast<uintptr_t>(kMemMaxCustomAllocators))
        return nullptr;
    m_CustomAllocators[slot] = m_FirstFreeCustomSlot;
    m_FirstFreeCustomSlot = static_cast<uintptr_t>(slot);
    --m_CustomAllocatorCount;
    return reinterpret_cast<BaseAllocator*>(value);
}

uint16_t MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    return m_VirtualAllocator->RegisterAllocator(allocator);
}

void MemoryManager::UnregisterAllocator(uint16_t identifier)
{
    m_VirtualAllocator->UnregisterAllocator(identifier);
}

BaseAllocator* MemoryManager::GetCustomAllocator(const MemLabelId& label)
{
    const int slot = label.identifier - kMemFirstCustomLabel;
    if (slot < 0 || slot >= kMemMaxCustomAllocators)
        return nullptr;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const uintptr_t value = m_CustomAllocators[slot];
    return value > static_cast<uintptr_t>(kMemMaxCustomAllocators) ? reinterpret_cast<BaseAllocator*>(value) : nullptr;
}

int MemoryManager::GetAllocatorCount()
{
    return m_AllocatorCount + m_CustomAllocatorCount;
}

BaseAllocator* MemoryManager::GetAllocatorAtIndex(int index)
{
    if (index < 0)
        return nullptr;
    if (index < m_AllocatorCount)
        return m_Allocators[index];
    const int slot = index - m_AllocatorCount;
    if (slot >= kMemMaxCustomAllocators)
        return nullptr;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const uintptr_t value = m_CustomAllocators[slot];
    return value > static_cast<uintptr_t>(kMemMaxCustomAllocators) ? reinterpret_cast<BaseAllocator*>(value) : nullptr;
}

MemLabelId MemoryManager::GetFallbackLabel(const MemLabelId& label)
{
    if (label.identifier >= kMemLabelCount)
    {
        const int slot = label.identifier - kMemFirstCustomLabel;
        if (slot < 0 || slot >= kMemMaxCustomAllocators)
            return MemLabelId(kMemInvalidLabelId);
        return MemLabelId(static_cast<MemLabelIdentifier>(m_CustomAllocatorFallbacks[slot]));
    }
    if (label.identifier < 0)
        return MemLabelId(kMemInvalidLabelId);
    const LabelInfo& info = m_Labels[label.identifier];
    return MemLabelId(static_cast<MemLabelIdentifier>(CurrentThread::IsMainThread() ? info.mainThreadFallback
                                                                                    : info.workerThreadFallback));
}

void MemoryManager::SetFallbackLabel(const MemLabelId& label, MemLabelIdentifier mainFallback,
                                     MemLabelIdentifier workerFallback)
{
    if (label.identifier >= kMemLabelCount)
    {
        const int slot = label.identifier - kMemFirstCustomLabel;
        if (slot >= 0 && slot < kMemMaxCustomAllocators)
            m_CustomAllocatorFallbacks[slot] = mainFallback;
        return;
    }
    if (label.identifier < 0)
        return;
    m_Labels[label.identifier].mainThreadFallback = mainFallback;
    m_Labels[label.identifier].workerThreadFallback = workerFallback;
}

MemLabelId MemoryManager::GetCorrespondingThreadLabel(const MemLabelId& label) const
{
    if (label.identifier < 0 || label.identifier >= kMemLabelCount)
        return label;
    const int32_t threadLabel = m_Labels[label.identifier].threadLabel;
    if (threadLabel == kMemInvalidLabelId)
        return label;
    return MemLabelId(static_cast<MemLabelIdentifier>(threadLabel), label.rootReference);
}

const char* MemoryManager::GetMemcatName(const MemLabelId& label)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        return kMemLabelNames[label.identifier];
    return "Custom";
}
