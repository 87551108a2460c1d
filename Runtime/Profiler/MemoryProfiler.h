#pragma once
// The memory profiler charges every tracked allocation to an owning allocation root. Allocators
// stamp each tracked block with its root (the block's 8-byte profiler header); each thread keeps
// a stack of current roots for the allocations made while an owner is built; two side tables
// follow graphics memory that no allocator sees.
//
// One instance exists from the memory manager's start to its shutdown (s_MemoryProfiler; null
// otherwise, and the allocation paths then skip it). Registration runs on every thread: the root
// table is guarded by a reader/writer spin lock, counts and sizes are atomic.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Profiler/AllocationRootReference.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/DynamicBlockArray.h"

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
    struct RootAllocationInfo
    {
        const char* areaName;
        const char* objectName;
        uint64_t accumulatedSize;
        uint32_t index;
        uint32_t salt;
        uint32_t rootReferenceIndex;
    };
    struct ExternalGfxAllocInfo
    {
        uint64_t relatedGfxResourceId;
        uint64_t size;
    };
    struct GfxResourceIdInfo
    {
        uint64_t relatedSize;
        AllocationRootWithSalt root;
    };
    struct ExternalGfxAllocationGfxResourceInfo
    {
        const void* pointer;
        uint64_t gfxResourceId;
        uint64_t size;
    };
    struct GfxResourceRootInfo
    {
        uint64_t gfxResourceId;
        AllocationRootWithSalt root = AllocationRootWithSalt::kNoRoot;
        uint64_t relatedSize;
    };
    struct LabelAllocation
    {
        MemLabelIdentifier label;
        size_t bytes;
    };

    static MemoryProfiler* s_MemoryProfiler;
    // Sum of the sizes of all registered external graphics allocations.
    static uint64_t s_ExternalGfxAllocationsSize;

    static void StaticInitialize(BaseAllocator* allocator);
    static void StaticDestroy();
    // Sets the block's profiler header (when its allocator keeps one) to no root.
    static void InitProfilerHeader(BaseAllocator* allocator, void* block);

    // Roots.
    AllocationRootReference* CreateRootReference();
    AllocationRootWithSalt RegisterRootAllocation(void* block, size_t size, MemLabelId label, const char* areaName,
                                                  const char* objectName);
    void SetRootAllocationObjectName(AllocationRootReference& reference, const char* name);
    void RetainRootReference(AllocationRootWithSalt root);
    void ReleaseRootReference(AllocationRootWithSalt root);
    void ReleaseToFreeList(AllocationRootReference& reference);

    // Tracking, called by the memory manager.
    void RegisterAllocation(const MemoryProfilerInfo& info);
    void UnregisterAllocation(void* block, size_t size, const MemLabelId& label);
    // The same for a caller that already has the block's header (the allocator's profiler header).
    void RegisterAllocationHeader(AllocationRootWithSalt* header, size_t size, const MemLabelId& label)
    {
        *header = AllocationRootWithSalt::kNoRoot;
        if (label.identifier == kMemMemoryProfilerId)
            return;
        AllocationRootWithSalt owner = label.rootReference;
        if (!label.IsTempLabel() && owner.IsEmpty())
            owner = GetCurrentRootReference();
        if (!owner.IsEmpty())
            AddToRoot(owner, header, size);
    }
    void UnregisterAllocationHeader(AllocationRootWithSalt* header, size_t size, const MemLabelId& label)
    {
        if (label.identifier != kMemMemoryProfilerId && !header->IsEmpty())
            RemoveFromRoot(header, size);
    }
    void TransferOwnership(void* block, size_t size, BaseAllocator* allocator, AllocationRootWithSalt newRoot);

    // Current-root stack of the calling thread.
    bool PushAllocationRoot(MemLabelId label, bool forcePush);
    void PopAllocationRoot();
    AllocationRootWithSalt GetCurrentRootReference() const
    {
        const RootReferenceStack* stack = GetThreadStack();
        return stack != nullptr ? *stack->top : AllocationRootWithSalt::kNoRoot;
    }
    void ThreadCleanup();

    // Graphics memory.
    void RegisterExternalGfxAllocationWithGfxResource(const void* pointer, uint64_t size, uint64_t gfxResourceId);
    uint64_t UnregisterExternalGfxAllocation(const void* pointer);
    void MoveExternalGfxAllocation(const void* pointer, uint64_t newGfxResourceId);
    void RegisterGfxResourceWithRoot(uint64_t gfxResourceId, const MemLabelId& label);
    void UnregisterGfxResource(uint64_t gfxResourceId);
    uint64_t GetRelatedIDMemorySize(uint64_t gfxResourceId);

    // Queries.
    void GetRootAllocationInfos(dynamic_array<RootAllocationInfo>& out);
    void GetExternalGfxAllocationInfo(dynamic_array<ExternalGfxAllocationGfxResourceInfo>& out);
    void GetGfxResourceInfo(dynamic_array<GfxResourceRootInfo>& out);
    dynamic_array<GfxResourceRootInfo> GetGfxResourceRootInfoForRoot(const MemLabelId& label);
    size_t GetMemLabelAllocations(dynamic_array<LabelAllocation>& out, const MemLabelIdentifier* excluded,
                                  size_t excludedCount);
    void ReportAllocatedMemory();
    void ShrinkMemoryUsage();

    // The bytes charged to a live root; 0 for no root or a stale salt.
    uint64_t GetRootAllocationSize(AllocationRootWithSalt root);
    // The live record a reference names, or null for no root or a stale salt. Call under the
    // root table's read lock.
    AllocationRootReference* FindLiveRoot(AllocationRootWithSalt root);

private:
    // A thread's stack of current roots; the bottom element is always no root.
    struct RootReferenceStack
    {
        AllocationRootWithSalt* first;
        AllocationRootWithSalt* top;
        uint32_t capacity;
    };
    // The calling thread's stack and the profiler instance it belongs to: a stack of an earlier
    // instance is no stack of this one.
    struct ThreadRootStack
    {
        uint64_t instance;
        RootReferenceStack* stack;
    };

    explicit MemoryProfiler(BaseAllocator* allocator);
    ~MemoryProfiler();

    RootReferenceStack* GetThreadStack() const
    {
        return t_RootStack.instance == m_Instance ? t_RootStack.stack : nullptr;
    }
    void SetThreadStack(RootReferenceStack* stack) const { t_RootStack = {m_Instance, stack}; }
    RootReferenceStack* CreateThreadStack(uint32_t capacity);
    void DestroyThreadStack(RootReferenceStack* stack);
    bool AddToRoot(AllocationRootWithSalt root, AllocationRootWithSalt* header, uint64_t size);
    void RemoveFromRoot(AllocationRootWithSalt* header, uint64_t size);
    void ReleaseGfxResourceSize(uint64_t gfxResourceId, uint64_t size);

    BaseAllocator* m_Allocator;
    mutable ReadWriteSpinLock m_RootLock;
    dynamic_block_array<AllocationRootReference, 1024> m_Roots;
    uint32_t m_FreeListHead = 0xFFFFFFFFu;
    uint64_t m_Instance;
    // Initial-exec: read straight off the thread pointer on every tracked allocation.
    static constinit thread_local ThreadRootStack t_RootStack __attribute__((tls_model("initial-exec")));

    ReadWriteLock m_ExternalGfxLock;
    core::hash_map<const void*, ExternalGfxAllocInfo> m_ExternalGfxAllocations;
    ReadWriteLock m_GfxResourceLock;
    core::hash_map<uint64_t, GfxResourceIdInfo> m_GfxResources;
};

// C entry points for the graphics back ends.
void profiler_register_gfx_resource_with_root(uint64_t gfxResourceId, const MemLabelId& label);
void profiler_unregister_gfx_resource(uint64_t gfxResourceId);
void profiler_register_external_gfx_allocation(const void* pointer, uint64_t size, uint64_t gfxResourceId);
void profiler_unregister_external_gfx_allocation(const void* pointer);
void profiler_move_external_gfx_allocation(const void* pointer, uint64_t newGfxResourceId);
