#include "Runtime/Profiler/MemoryProfiler.h"

#include "Runtime/Allocator/BaseAllocator.h"

// Memory profiling is not active in this build: no instance is ever created, so the
// allocation paths never reach the members below.
MemoryProfiler* MemoryProfiler::s_MemoryProfiler = nullptr;

void MemoryProfiler::StaticInitialize(BaseAllocator*) {}

void MemoryProfiler::StaticDestroy() {}

void MemoryProfiler::InitProfilerHeader(BaseAllocator* allocator, void* block)
{
    if (void* header = allocator->GetProfilerHeader(block))
        *static_cast<AllocationRootWithSalt*>(header) = AllocationRootWithSalt::kNoRoot;
}

bool MemoryProfiler::PushAllocationRoot(MemLabelId, bool)
{
    return false;
}

void MemoryProfiler::PopAllocationRoot() {}

AllocationRootWithSalt MemoryProfiler::GetCurrentRootReference() const
{
    return AllocationRootWithSalt::kNoRoot;
}

void MemoryProfiler::RetainRootReference(AllocationRootWithSalt) {}

void MemoryProfiler::ReleaseRootReference(AllocationRootWithSalt) {}

void MemoryProfiler::RegisterAllocation(const MemoryProfilerInfo&) {}

AllocationRootWithSalt MemoryProfiler::RegisterRootAllocation(void*, size_t, MemLabelId, const char*, const char*)
{
    return AllocationRootWithSalt::kNoRoot;
}

void MemoryProfiler::TransferOwnership(void*, size_t, BaseAllocator*, AllocationRootWithSalt) {}

void MemoryProfiler::UnregisterAllocation(void*, size_t, const MemLabelId&) {}

void MemoryProfiler::ThreadCleanup() {}
