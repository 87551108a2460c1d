#pragma once
// The memory profiler charges every tracked allocation to an owning allocation root. It exists
// only while memory profiling is active; s_MemoryProfiler is null otherwise, and the allocation
// paths then skip it.
#include <cstddef>

#include "Runtime/Allocator/MemLabel.h"

class BaseAllocator;

struct MemoryProfilerInfo
{
    BaseAllocator* allocator;
    void* block;
    size_t size;
    MemLabelId label;
    const char* file;
    int line;
};

class MemoryProfiler
{
public:
    static MemoryProfiler* s_MemoryProfiler;

    static void StaticInitialize(BaseAllocator* allocator);
    static void StaticDestroy();
    // Sets the block's profiler header (when its allocator keeps one) to no root.
    static void InitProfilerHeader(BaseAllocator* allocator, void* block);

    bool PushAllocationRoot(MemLabelId label, bool force);
    void PopAllocationRoot();
    AllocationRootWithSalt GetCurrentRootReference() const;
    void RetainRootReference(AllocationRootWithSalt root);
    void ReleaseRootReference(AllocationRootWithSalt root);

    void RegisterAllocation(const MemoryProfilerInfo& info);
    AllocationRootWithSalt RegisterRootAllocation(void* block, size_t size, MemLabelId label, const char* areaName,
                                                  const char* objectName);
    void TransferOwnership(void* block, size_t size, BaseAllocator* allocator, AllocationRootWithSalt newRoot);
    void UnregisterAllocation(void* block, size_t size, const MemLabelId& label);
    void ThreadCleanup();
};
