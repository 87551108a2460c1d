// The entry points through which all engine code allocates: they make sure the memory manager
// exists and forward to it (malloc_internal and free_alloc_internal live beside the paths they
// forward to, in MemoryManagerAllocation.cpp, so that the common path is one call). Allocation roots forward to the memory profiler and do nothing
// without one.
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLock.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/MemoryProfiler.h"

namespace
{
inline MemoryManager& Manager()
{
    MemoryManager* manager = MemoryManager::g_MemoryManager;
    return manager != nullptr ? *manager : *MemoryManager::InitializeMemoryLazily();
}

// Only the allocator knows whether its blocks carry a profiler header: some put nothing before them.
AllocationRootWithSalt RootInProfilerHeader(const BaseAllocator* allocator, const void* block)
{
    const void* header = allocator != nullptr ? allocator->GetProfilerHeader(block) : nullptr;
    return header != nullptr ? *static_cast<const AllocationRootWithSalt*>(header) : AllocationRootWithSalt::kNoRoot;
}
} // namespace

void* calloc_internal(size_t count, size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                      const char* file, int line)
{
    size_t total;
    if (__builtin_mul_overflow(count, size, &total))
    {
        // No block could hold the product: treat it like any other allocation that cannot be served.
        ErrorStringMsg("calloc_internal: %zu elements of %zu bytes overflow the address space", count, size);
        return nullptr;
    }
    void* block = Manager().Allocate(total, alignment, label, options, file, line);
    if (block != nullptr)
        memset(block, 0, total);
    return block;
}

void* realloc_internal(void* block, size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                       const char* file, int line)
{
    return Manager().Reallocate(block, size, alignment, label, options, file, line);
}

bool try_to_transfer_between_label(void* block, const MemLabelId& from, const MemLabelId& to, size_t size,
                                   size_t alignment, AllocateOptions options, const char* file, int line)
{
    return Manager().TryTransferMemoryBetweenLabels(block, from, to, size, alignment, options, file, line);
}

bool push_allocation_root(MemLabelId label, bool forcePush)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    return profiler != nullptr && profiler->PushAllocationRoot(label, forcePush);
}

void pop_allocation_root()
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->PopAllocationRoot();
}

AllocationRootWithSalt get_current_allocation_root_reference_internal()
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    return profiler != nullptr ? profiler->GetCurrentRootReference() : AllocationRootWithSalt::kNoRoot;
}

AllocationRootWithSalt get_root_reference(void* block, const MemLabelId& label)
{
    return block != nullptr ? RootInProfilerHeader(Manager().GetAllocator(label), block)
                            : AllocationRootWithSalt::kNoRoot;
}

void retain_root_reference(AllocationRootWithSalt root)
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler; profiler != nullptr && !root.IsEmpty())
        profiler->RetainRootReference(root);
}

void release_root_reference(AllocationRootWithSalt root)
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler; profiler != nullptr && !root.IsEmpty())
        profiler->ReleaseRootReference(root);
}

void transfer_ownership(void* block, const MemLabelId& label, AllocationRootWithSalt newRoot)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr || label.IsTempLabel())
        return;
    BaseAllocator* allocator = Manager().GetAllocatorContainingPtr(block);
    if (allocator == nullptr)
        return;
    profiler->TransferOwnership(block, allocator->GetRequestedPtrSize(block), allocator, newRoot);
}

AllocationRootWithSalt assign_allocation_root(void* block, size_t size, const MemLabelId& label, const char* areaName,
                                              const char* objectName)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr)
        return AllocationRootWithSalt::kNoRoot;
    return profiler->RegisterRootAllocation(block, size, label, areaName, objectName);
}

MemLabelId SetCurrentMemoryOwner(const MemLabelId& label)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr || label.IsTempLabel() || label.HasRootReference())
        return label;
    return MemLabelId(label.identifier, profiler->GetCurrentRootReference());
}

MemLabelId CreateMemLabel(MemLabelIdentifier identifier, void* block)
{
    return MemLabelId(identifier, RootInProfilerHeader(Manager().GetAllocatorContainingPtr(block), block));
}

MemLabelId DestroyMemLabel(MemLabelIdentifier identifier)
{
    return MemLabelId(identifier);
}

void MemoryManager::LockAllOperations(void (*callback)(BaseAllocator*))
{
    Manager();
    GetMemoryLock().LockAllOperations(callback);
}

void MemoryManager::UnlockAllOperations()
{
    GetMemoryLock().UnlockAllOperations();
}
