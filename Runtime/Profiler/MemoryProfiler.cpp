#include "Runtime/Profiler/MemoryProfiler.h"

#include <cinttypes>
#include <cstring>
#include <new>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Profiler/Marker.h"

using namespace OxlenClassic;

MemoryProfiler* MemoryProfiler::s_MemoryProfiler = nullptr;
uint64_t MemoryProfiler::s_ExternalGfxAllocationsSize = 0;

namespace
{
constexpr uint32_t kNoFreeRecord = 0xFFFFFFFFu;
constexpr uint32_t kMainThreadStackCapacity = 20;
constexpr uint32_t kThreadStackCapacity = 10;

AllocationRootWithSalt* HeaderOf(BaseAllocator* allocator, const void* block)
{
    return allocator != nullptr ? static_cast<AllocationRootWithSalt*>(allocator->GetProfilerHeader(block)) : nullptr;
}

AllocationRootWithSalt RootOf(const AllocationRootReference& reference)
{
    return {reference.m_Salt, reference.m_Index};
}
} // namespace

constinit thread_local MemoryProfiler::ThreadRootStack MemoryProfiler::t_RootStack
    __attribute__((tls_model("initial-exec"))) = {0, nullptr};

namespace
{
// Numbers the profiler instances from 1: a thread's zeroed record matches none of them.
std::atomic<uint64_t> s_InstanceCount{0};
} // namespace

void AllocationRootReference::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
            profiler->ReleaseToFreeList(*this);
    }
}

void MemoryProfiler::StaticInitialize(BaseAllocator* allocator)
{
    if (s_MemoryProfiler != nullptr || allocator == nullptr)
        return;
    void* block = allocator->Allocate(sizeof(MemoryProfiler), 64);
    if (block == nullptr)
        return;
    InitProfilerHeader(allocator, block);
    s_MemoryProfiler = new (block) MemoryProfiler(allocator);
}

void MemoryProfiler::StaticDestroy()
{
    MemoryProfiler* profiler = s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    // Unpublish first: the frees below must not be tracked by the profiler they tear down.
    s_MemoryProfiler = nullptr;
    BaseAllocator* allocator = profiler->m_Allocator;
    profiler->~MemoryProfiler();
    allocator->Deallocate(profiler);
}

void MemoryProfiler::InitProfilerHeader(BaseAllocator* allocator, void* block)
{
    if (AllocationRootWithSalt* header = HeaderOf(allocator, block))
        *header = AllocationRootWithSalt::kNoRoot;
}

MemoryProfiler::MemoryProfiler(BaseAllocator* allocator)
    : m_Allocator(allocator), m_Roots(kMemMemoryProfiler),
      m_Instance(s_InstanceCount.fetch_add(1, std::memory_order_relaxed) + 1),
      m_ExternalGfxAllocations(kMemMemoryProfiler), m_GfxResources(kMemMemoryProfiler)
{
    m_ExternalGfxAllocations.reserve(512);
    m_GfxResources.reserve(512);
    SetThreadStack(CreateThreadStack(kMainThreadStackCapacity));
}

MemoryProfiler::~MemoryProfiler()
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
        free_alloc_internal(m_Roots[i].m_ObjectName, kMemMemoryProfiler, __FILE__, __LINE__);
    m_Roots.clear();
    m_ExternalGfxAllocations.clear();
    m_GfxResources.clear();
    ThreadCleanup();
}

AllocationRootReference* MemoryProfiler::FindLiveRoot(AllocationRootWithSalt root)
{
    if (root.IsEmpty() || root.m_RootReferenceIndex >= m_Roots.size())
        return nullptr;
    AllocationRootReference& reference = m_Roots[root.m_RootReferenceIndex];
    return reference.m_Salt == root.m_Salt ? &reference : nullptr;
}

uint64_t MemoryProfiler::GetRootAllocationSize(AllocationRootWithSalt root)
{
    AutoReadLockT<ReadWriteSpinLock> lock(m_RootLock);
    const AllocationRootReference* reference = FindLiveRoot(root);
    return reference != nullptr ? reference->m_AccumulatedSize.load(std::memory_order_relaxed) : 0;
}

AllocationRootReference* MemoryProfiler::CreateRootReference()
{
    AutoWriteLockT<ReadWriteSpinLock> lock(m_RootLock);
    if (m_FreeListHead != kNoFreeRecord)
    {
        AllocationRootReference& reference = m_Roots[m_FreeListHead];
        m_FreeListHead = reference.m_NextFree;
        reference.m_NextFree = kNoFreeRecord;
        return &reference;
    }
    AllocationRootReference& reference = m_Roots.emplace_back();
    reference.m_Index = static_cast<uint32_t>(m_Roots.size() - 1);
    return &reference;
}

void MemoryProfiler::ReleaseToFreeList(AllocationRootReference& reference)
{
    free_alloc_internal(reference.m_ObjectName, kMemMemoryProfiler, __FILE__, __LINE__);
    reference.m_ObjectName = nullptr;
    reference.m_AreaName = "";
    reference.m_AccumulatedSize.store(0, std::memory_order_relaxed);
    AutoWriteLockT<ReadWriteSpinLock> lock(m_RootLock);
    ++reference.m_Salt;
    reference.m_NextFree = m_FreeListHead;
    m_FreeListHead = reference.m_Index;
}

void MemoryProfiler::SetRootAllocationObjectName(AllocationRootReference& reference, const char* name)
{
    free_alloc_internal(reference.m_ObjectName, kMemMemoryProfiler, __FILE__, __LINE__);
    reference.m_ObjectName = nullptr;
    if (name == nullptr || name[0] == '\0')
        return;
    const size_t length = strlen(name);
    char* copy =
        static_cast<char*>(malloc_internal(length + 1, 1, kMemMemoryProfiler, kAllocateOptionNone, __FILE__, __LINE__));
    memcpy(copy, name, length + 1);
    reference.m_ObjectName = copy;
}

AllocationRootWithSalt MemoryProfiler::RegisterRootAllocation(void* block, size_t size, MemLabelId label,
                                                              const char* areaName, const char* objectName)
{
    if (block == nullptr || label.IsTempLabel())
        return AllocationRootWithSalt::kNoRoot;
    BaseAllocator* allocator = GetMemoryManagerPtr()->GetAllocator(label);
    AllocationRootWithSalt* header = HeaderOf(allocator, block);
    if (header == nullptr)
        return AllocationRootWithSalt::kNoRoot;

    RemoveFromRoot(header, size);
    AllocationRootReference* reference = CreateRootReference();
    reference->m_AreaName = areaName != nullptr ? areaName : "";
    reference->Retain();
    *header = RootOf(*reference);
    reference->m_AccumulatedSize.fetch_add(allocator->GetRequestedPtrSize(block), std::memory_order_relaxed);
    SetRootAllocationObjectName(*reference, objectName);
    return RootOf(*reference);
}

void MemoryProfiler::RetainRootReference(AllocationRootWithSalt root)
{
    AutoReadLockT<ReadWriteSpinLock> lock(m_RootLock);
    if (AllocationRootReference* reference = FindLiveRoot(root))
        reference->Retain();
}

void MemoryProfiler::ReleaseRootReference(AllocationRootWithSalt root)
{
    AllocationRootReference* reference;
    {
        AutoReadLockT<ReadWriteSpinLock> lock(m_RootLock);
        reference = FindLiveRoot(root);
    }
    // The caller's reference keeps the record alive until this release.
    if (reference != nullptr)
        reference->Release();
}

bool MemoryProfiler::AddToRoot(AllocationRootWithSalt root, AllocationRootWithSalt* header, uint64_t size)
{
    if (root.IsEmpty())
        return false;
    AutoReadLockT<ReadWriteSpinLock> lock(m_RootLock);
    AllocationRootReference* reference = FindLiveRoot(root);
    if (reference == nullptr)
        return false;
    reference->Retain();
    *header = root;
    reference->m_AccumulatedSize.fetch_add(size, std::memory_order_relaxed);
    return true;
}

void MemoryProfiler::RemoveFromRoot(AllocationRootWithSalt* header, uint64_t size)
{
    // Untracked blocks (no root) are the common case: they need no look-up under the lock.
    if (header->IsEmpty())
        return;
    AllocationRootReference* reference;
    {
        AutoReadLockT<ReadWriteSpinLock> lock(m_RootLock);
        reference = FindLiveRoot(*header);
    }
    if (reference == nullptr)
        return;
    // The block's own reference keeps the record alive until the release below.
    *header = AllocationRootWithSalt::kNoRoot;
    reference->m_AccumulatedSize.fetch_sub(size, std::memory_order_relaxed);
    reference->Release();
}

void MemoryProfiler::RegisterAllocation(const MemoryProfilerInfo& info)
{
    if (AllocationRootWithSalt* header = HeaderOf(info.allocator, info.block))
        RegisterAllocationHeader(header, info.size, info.label);
}

void MemoryProfiler::UnregisterAllocation(void* block, size_t size, const MemLabelId& label)
{
    if (block == nullptr || label.identifier == kMemMemoryProfilerId)
        return;
    if (AllocationRootWithSalt* header = HeaderOf(GetMemoryManagerPtr()->GetAllocator(label), block))
        UnregisterAllocationHeader(header, size, label);
}

void MemoryProfiler::TransferOwnership(void* block, size_t size, BaseAllocator* allocator,
                                       AllocationRootWithSalt newRoot)
{
    AllocationRootWithSalt* header = HeaderOf(allocator, block);
    if (header == nullptr)
        return;
    RemoveFromRoot(header, size);
    AddToRoot(newRoot, header, size);
}

MemoryProfiler::RootReferenceStack* MemoryProfiler::CreateThreadStack(uint32_t capacity)
{
    RootReferenceStack* stack =
        static_cast<RootReferenceStack*>(malloc_internal(sizeof(RootReferenceStack), alignof(RootReferenceStack),
                                                         kMemMemoryProfiler, kAllocateOptionNone, __FILE__, __LINE__));
    stack->first = static_cast<AllocationRootWithSalt*>(malloc_internal(
        capacity * sizeof(AllocationRootWithSalt), 16, kMemMemoryProfiler, kAllocateOptionNone, __FILE__, __LINE__));
    stack->top = stack->first;
    stack->capacity = capacity;
    *stack->top = AllocationRootWithSalt::kNoRoot;
    return stack;
}

void MemoryProfiler::DestroyThreadStack(RootReferenceStack* stack)
{
    free_alloc_internal(stack->first, kMemMemoryProfiler, __FILE__, __LINE__);
    free_alloc_internal(stack, kMemMemoryProfiler, __FILE__, __LINE__);
}

bool MemoryProfiler::PushAllocationRoot(MemLabelId label, bool forcePush)
{
    const AllocationRootWithSalt root = label.rootReference;
    RootReferenceStack* stack = GetThreadStack();
    if (stack == nullptr)
    {
        if (root == AllocationRootWithSalt::kNoRoot)
            return false;
        stack = CreateThreadStack(kThreadStackCapacity);
        SetThreadStack(stack);
    }
    if (!forcePush && *stack->top == root)
        return false;
    const uint32_t used = static_cast<uint32_t>(stack->top - stack->first) + 1;
    if (used == stack->capacity)
    {
        stack->first = static_cast<AllocationRootWithSalt*>(
            realloc_internal(stack->first, 2 * stack->capacity * sizeof(AllocationRootWithSalt), 16, kMemMemoryProfiler,
                             kAllocateOptionNone, __FILE__, __LINE__));
        stack->top = stack->first + used - 1;
        stack->capacity *= 2;
    }
    *++stack->top = root;
    return true;
}

void MemoryProfiler::PopAllocationRoot()
{
    RootReferenceStack* stack = GetThreadStack();
    if (stack != nullptr && stack->top != stack->first)
        --stack->top;
}

void MemoryProfiler::ThreadCleanup()
{
    if (RootReferenceStack* stack = GetThreadStack())
    {
        SetThreadStack(nullptr);
        DestroyThreadStack(stack);
    }
}
