// The allocation paths of the memory manager: every labelled allocation, reallocation and free
// ends here. The two entry points of the common path (malloc_internal, free_alloc_internal) are
// defined here too, so that they reach the thread caches without a call through the library's
// linkage table. Temporary labels (0-7) take a lean path: no statistics, no profiler registration,
// no memory lock.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryLock.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
profiling::Marker s_NativeAllocMarker(profiling::kProfilerCategoryMemory, "Native.Alloc", 0);
profiling::Marker s_NativeReallocMarker(profiling::kProfilerCategoryMemory, "Native.Realloc", 0);
profiling::Marker s_NativeDeallocMarker(profiling::kProfilerCategoryMemory, "Native.Dealloc", 0);
profiling::Marker s_NativeDeallocSlowMarker(profiling::kProfilerCategoryMemory, "Native.DeallocSlow", 16);
profiling::Marker s_FallbackAllocationMarker(profiling::kProfilerCategoryMemory, "MemoryManager.FallbackAllocation", 0);
profiling::Marker s_FallbackDeallocationMarker(profiling::kProfilerCategoryInternal,
                                               "MemoryManager.FallbackDeallocation", 0);

constexpr uint32_t kRecordMemoryOperationCallstacks = 8;
constexpr uint64_t kFreeAlignment = ~uint64_t(0);

// Samples a memory operation with its call stack when the profiler asks for them.
class ProfileMemScope
{
public:
    ProfileMemScope(profiling::Marker& marker, int label)
        : m_Marker(marker), m_Active((g_ProfilerMemoryRecordMode & kRecordMemoryOperationCallstacks) != 0 &&
                                     (marker.callbacks != nullptr || profiler_is_enabled()) &&
                                     label != kMemProfilerId && label != kMemMemoryProfilerId)
    {
        if (m_Active)
        {
            profiler_begin(&m_Marker);
            profiler_add_callstack_to_sample();
        }
    }
    ~ProfileMemScope()
    {
        if (m_Active)
            profiler_end(&m_Marker);
    }
    ProfileMemScope(const ProfileMemScope&) = delete;
    ProfileMemScope& operator=(const ProfileMemScope&) = delete;

private:
    profiling::Marker& m_Marker;
    bool m_Active;
};

void EmitFallbackAllocation(const BaseAllocator* allocator, uint64_t size)
{
    const char* name = allocator->GetName();
    const ProfilerMarkerData metadata[2] = {
        {8, {}, static_cast<uint32_t>(strlen(name) + 1), name}, // string
        {4, {}, sizeof(size), &size},                           // unsigned 64-bit
    };
    profiler_emit(&s_FallbackAllocationMarker, 0, 2, metadata);
}

void EmitFallbackDeallocation(const BaseAllocator* allocator)
{
    const char* name = allocator->GetName();
    const ProfilerMarkerData metadata[1] = {{8, {}, static_cast<uint32_t>(strlen(name) + 1), name}};
    profiler_emit(&s_FallbackDeallocationMarker, 0, 1, metadata);
}
thread_local int t_AllocationsDisallowed = 0;

#if !defined(NDEBUG)
void CheckAllocationAllowed(size_t size, const MemLabelId& label, const char* file, int line)
{
    if (t_AllocationsDisallowed == 0)
        return;
    // The report allocates itself.
    const int depth = t_AllocationsDisallowed;
    t_AllocationsDisallowed = 0;
    char message[512];
    snprintf(message, sizeof(message),
             "Allocation of %zu bytes under the label %s on a thread that disallows allocations (%s:%d)", size,
             MemoryManager::GetMemcatName(label), file != nullptr ? file : "?", line);
    DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeAssert);
    t_AllocationsDisallowed = depth;
}
#else
void CheckAllocationAllowed(size_t, const MemLabelId&, const char*, int) {}
#endif
} // namespace

void MemoryManager::DisallowAllocationsOnThisThread()
{
    ++t_AllocationsDisallowed;
}

void MemoryManager::ReallowAllocationsOnThisThread()
{
    if (t_AllocationsDisallowed > 0)
        --t_AllocationsDisallowed;
}

// RegisterAllocation and RegisterDeallocation for a regular label served by a dual-thread
// allocator: its profiler header is the word before the block.
inline void MemoryManager::RegisterDualThreadAllocation(void* block, uint64_t size, size_t alignment,
                                                        const MemLabelId& label, const char* file, int line,
                                                        BaseAllocator* allocator, AllocatorThreadState* state)
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->RegisterAllocationHeader(AllocationHeader::GetProfilerHeader(block), static_cast<size_t>(size),
                                           label);
    AddLabelCounts(state, label.identifier, static_cast<int64_t>(size), 1);
    if (LogsAllocation(size) || allocator->IsConsoleLoggingEnabled())
        LogAllocation({block, size, alignment, label, "Allocate", file, line}, allocator);
}

inline void MemoryManager::RegisterDualThreadDeallocation(void* block, uint64_t size, const MemLabelId& label,
                                                          const char* file, int line, BaseAllocator* allocator,
                                                          AllocatorThreadState* state)
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->UnregisterAllocationHeader(AllocationHeader::GetProfilerHeader(block), static_cast<size_t>(size),
                                             label);
    AddLabelCounts(state, label.identifier, -static_cast<int64_t>(size), -1);
    if (LogsAllocation(size) || allocator->IsConsoleLoggingEnabled())
        LogDeallocation({block, size, kFreeAlignment, label, "Deallocate", file, line}, allocator);
}

void MemoryManager::WarnAdditionOverflow(AllocateOptions options)
{
    if (options & kAllocateOptionReturnNullIfOutOfMemory)
        WarningString("Overflow in memory allocator.");
    else
        FatalErrorString("Overflow in memory allocator.");
}

__attribute__((always_inline)) inline BucketAllocator* MemoryManager::GetSmallBlockBucket(const MemLabelId& label) const
{
    const int32_t identifier = label.identifier;
    if (identifier <= kMemLastTempLabel || identifier >= kMemLabelCount || !m_Ready || m_DebugAllocatorInUse ||
        m_LoggingEnabled || (g_ProfilerMemoryRecordMode & kRecordMemoryOperationCallstacks) != 0)
        return nullptr;
    const DualThreadAllocator<DynamicHeapAllocator>* dual = m_Labels[identifier].dualThreadAllocator;
    if (dual == nullptr || dual->IsConsoleLoggingEnabled())
        return nullptr;
    return dual->GetBucketAllocator();
}

__attribute__((always_inline)) inline void* MemoryManager::TryAllocateFromThreadCache(size_t size, size_t alignment,
                                                                                      const MemLabelId& label)
{
    BucketAllocator* bucket = GetSmallBlockBucket(label);
    // The size is the caller's test, and the bucket allocator's own.
    if (bucket == nullptr || alignment > BucketAllocator::kMaxAlignment)
        return nullptr;
    AllocatorThreadState* state = AllocatorThreadState::Get();
    if (state == nullptr)
        return nullptr;
    // A block that a root owns is registered with the profiler on the full path.
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler != nullptr && label.identifier != kMemMemoryProfilerId &&
        !(label.rootReference.IsEmpty() ? profiler->GetCurrentRootReference() : label.rootReference).IsEmpty())
        return nullptr;
    MemoryLock& lock = GetMemoryLock();
    if (!lock.EnterIfOpen(*state))
        return nullptr;
    // The header comes with no root: what the profiler's registration would write.
    void* block = bucket->TryAllocateFromThreadCache(size == 0 ? 1 : size, BucketAllocator::kMaxAlignment, state);
    if (block != nullptr)
        AddLabelCounts(state, label.identifier, static_cast<int64_t>(AllocationHeader::GetRequestedSize(block)), 1);
    lock.LeaveOpen(*state);
    return block;
}

__attribute__((always_inline)) inline bool MemoryManager::TryDeallocateToThreadCache(void* block,
                                                                                     const MemLabelId& label)
{
    BucketAllocator* bucket = GetSmallBlockBucket(label);
    if (bucket == nullptr || !bucket->Contains(block))
        return false;
    AllocatorThreadState* state = AllocatorThreadState::Get();
    if (state == nullptr)
        return false;
    // A tracked block leaves its root on the full path.
    if (MemoryProfiler::s_MemoryProfiler != nullptr && label.identifier != kMemMemoryProfilerId &&
        !AllocationHeader::GetProfilerHeader(block)->IsEmpty())
        return false;
    MemoryLock& lock = GetMemoryLock();
    if (!lock.EnterIfOpen(*state))
        return false;
    const int64_t size = static_cast<int64_t>(AllocationHeader::GetRequestedSize(block));
    const bool released = bucket->TryReleaseToThreadCache(block, state);
    if (released)
        AddLabelCounts(state, label.identifier, -size, -1);
    lock.LeaveOpen(*state);
    return released;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                              const char* file, int line)
{
    CheckAllocationAllowed(size, label, file, line);
    if (size <= m_SmallBlockLimit)
    {
        if (void* block = TryAllocateFromThreadCache(size, alignment, label))
            return block;
    }
    return AllocateFullPath(size, alignment, label, options, file, line);
}

void* malloc_internal(size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options, const char* file,
                      int line)
{
    // No call on the common path but the allocation: nothing to save around a lazy start.
    if (MemoryManager* manager = MemoryManager::g_MemoryManager; __builtin_expect(manager != nullptr, 1))
        return manager->Allocate(size, alignment, label, options, file, line);
    return MemoryManager::InitializeMemoryLazily()->Allocate(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocateFullPath(size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                                      const char* file, int line)
{
    if (!IsValidLabel(label))
    {
        ErrorStringMsg("Allocation under the unknown memory label %d", label.identifier);
        return nullptr;
    }
    if (size == 0)
        size = 1;
    alignment = NormalizeAlignment(alignment);
    if (size > SIZE_MAX - alignment - 65536)
    {
        WarnAdditionOverflow(options);
        return nullptr;
    }
    if (!m_Ready)
        return FallbackAllocate(size, alignment, label, file, line);

    if (!label.IsTempLabel())
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr)
        {
            ErrorStringMsg("Allocation under the memory label %d, which has no allocator", label.identifier);
            return nullptr;
        }
        MemoryLock::Scope lock(GetMemoryLock(), allocator);
        ProfileMemScope scope(s_NativeAllocMarker, label.identifier);
        void* block;
        DualThreadAllocator<DynamicHeapAllocator>* dual = GetDualThreadAllocator(label);
        BucketAllocator* bucket = dual != nullptr ? dual->GetBucketAllocator() : nullptr;
        // The dual-thread allocator's own order, without its virtual dispatch: bucket first.
        if (bucket != nullptr && alignment <= BucketAllocator::kMaxAlignment && size <= bucket->GetMaxAllocationSize())
        {
            block = bucket->TryAllocateFromThreadCache(size, static_cast<int>(alignment), lock.GetThreadState());
            if (block == nullptr)
                block = bucket->Allocate(size, static_cast<int>(alignment));
            if (block == nullptr)
                block = dual->AllocateFromHeaps(size, static_cast<int>(alignment));
        }
        else
        {
            block = allocator->Allocate(size, static_cast<int>(alignment));
        }
        if (block == nullptr)
        {
            const MemLabelId fallback = GetFallbackLabel(label);
            if (fallback.identifier == kMemInvalidLabelId)
            {
                if (options & kAllocateOptionReturnNullIfOutOfMemory)
                    return nullptr;
                OutOfMemoryError(size, alignment, label, file, line);
                return nullptr;
            }
            EmitFallbackAllocation(allocator, size);
            void* fallbackBlock = Allocate(size, alignment, fallback, options, file, line);
            profiler_end(&s_FallbackAllocationMarker);
            return fallbackBlock;
        }
        if (dual != nullptr)
        {
            RegisterDualThreadAllocation(block, AllocationHeader::GetRequestedSize(block), alignment, label, file, line,
                                         allocator, lock.GetThreadState());
            return block;
        }
        const AllocationLogDetails details{
            block, allocator->GetRequestedPtrSize(block), alignment, label, "Allocate", file, line};
        RegisterAllocation(details, allocator);
        return block;
    }

    BaseAllocator* allocator = label.identifier == kMemTempAllocId && m_FastTempAllocator != nullptr
                                   ? m_FastTempAllocator
                                   : GetAllocator(label);
    void* block = allocator->Allocate(size, static_cast<int>(alignment));
    if (block != nullptr)
    {
        if (LogsTemporaryAllocation(size))
            InvokeAllocationLog({block, size, alignment, label, "Allocate", file, line});
        return block;
    }
    const bool emitted = m_TempAllocator != nullptr && m_TempAllocator->IsAssigned();
    if (emitted)
        EmitFallbackAllocation(m_TempAllocator, size);
    void* fallbackBlock = Allocate(size, alignment, GetFallbackLabel(label), options, file, line);
    if (emitted)
        profiler_end(&s_FallbackAllocationMarker);
    return fallbackBlock;
}

void* MemoryManager::FallbackAllocate(size_t size, size_t alignment, const MemLabelId& label, const char* file,
                                      int line)
{
    void* block = m_SystemAllocator->Allocate(size, static_cast<int>(alignment));
    if (block == nullptr)
        return nullptr;
    const AllocationLogDetails details{
        block, m_SystemAllocator->GetRequestedPtrSize(block), alignment, label, "Allocate", file, line};
    RegisterAllocationBase(details, m_SystemAllocator);
    MemoryProfiler::InitProfilerHeader(m_SystemAllocator, block);
    return block;
}

void MemoryManager::RegisterAllocation(const AllocationLogDetails& details, BaseAllocator* allocator)
{
    if (details.label.IsTempLabel())
        return;
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->RegisterAllocation(
            {allocator, details.block, static_cast<size_t>(details.size), details.label, details.file, details.line});
    RegisterAllocationBase(details, allocator);
}

void MemoryManager::RegisterDeallocation(const AllocationLogDetails& details, BaseAllocator* allocator)
{
    if (details.block == nullptr || details.label.IsTempLabel())
        return;
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->UnregisterAllocation(details.block, static_cast<size_t>(details.size), details.label);
    RegisterDeallocationBase(details, allocator);
}

void MemoryManager::Deallocate(void* block, const MemLabelId& label, const char* file, int line)
{
    if (m_SmallBlocks != nullptr && m_SmallBlocks->Contains(block) && TryDeallocateToThreadCache(block, label))
        return;
    DeallocateFullPath(block, label, file, line);
}

void free_alloc_internal(void* block, const MemLabelId& label, const char* file, int line)
{
    if (block == nullptr)
        return;
    if (MemoryManager* manager = MemoryManager::g_MemoryManager; __builtin_expect(manager != nullptr, 1))
        return manager->Deallocate(block, label, file, line);
    MemoryManager::InitializeMemoryLazily()->Deallocate(block, label, file, line);
}

void MemoryManager::DeallocateFullPath(void* block, const MemLabelId& label, const char* file, int line)
{
    if (block == nullptr)
        return;
    if (!IsValidLabel(label))
    {
        Deallocate(block, file, line);
        return;
    }
    if (!m_Ready)
    {
        FallbackDeallocate(block, label, file, line);
        return;
    }

    if (!label.IsTempLabel())
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr)
        {
            Deallocate(block, file, line);
            return;
        }
        MemoryLock::Scope lock(GetMemoryLock(), allocator);
        ProfileMemScope scope(s_NativeDeallocMarker, label.identifier);
        DualThreadAllocator<DynamicHeapAllocator>* dual = GetDualThreadAllocator(label);
        BucketAllocator* bucket = dual != nullptr ? dual->GetBucketAllocator() : nullptr;
        if (bucket != nullptr && bucket->Contains(block))
        {
            // What the dual-thread allocator does with a bucket pointer, without its dispatch.
            RegisterDualThreadDeallocation(block, AllocationHeader::GetRequestedSize(block), label, file, line,
                                           allocator, lock.GetThreadState());
            if (!bucket->TryReleaseToThreadCache(block, lock.GetThreadState()))
                bucket->Deallocate(block);
            return;
        }
        if (allocator->Contains(block))
        {
            const AllocationLogDetails details{
                block, allocator->GetRequestedPtrSize(block), kFreeAlignment, label, "Deallocate", file, line};
            RegisterDeallocation(details, allocator);
            allocator->Deallocate(block);
            return;
        }
        const MemLabelId fallback = GetFallbackLabel(label);
        if (fallback.identifier == kMemInvalidLabelId)
        {
            Deallocate(block, file, line);
            return;
        }
        EmitFallbackDeallocation(allocator);
        Deallocate(block, fallback, file, line);
        profiler_end(&s_FallbackDeallocationMarker);
        return;
    }

    BaseAllocator* allocator = label.identifier == kMemTempAllocId && m_FastTempAllocator != nullptr
                                   ? m_FastTempAllocator
                                   : GetAllocator(label);
    if (allocator->TryDeallocate(block))
        return;
    const bool emitted = m_TempAllocator != nullptr && m_TempAllocator->IsAssigned();
    if (emitted)
        EmitFallbackAllocation(m_TempAllocator, 0);
    Deallocate(block, GetFallbackLabel(label), nullptr, 0);
    if (emitted)
        profiler_end(&s_FallbackAllocationMarker);
}

void MemoryManager::Deallocate(void* block, const char* file, int line)
{
    if (block == nullptr)
        return;
    ProfileMemScope scope(s_NativeDeallocSlowMarker, kMemDefaultId);
    BaseAllocator* allocator = GetAllocatorContainingPtr(block);
    MemoryLock::Scope lock(GetMemoryLock(), allocator != nullptr ? allocator : GetAllocator(kMemDefault));
    if (allocator == nullptr)
    {
        // Before engine start and after shutdown a block of a destroyed allocator may come back:
        // it is left alone. Once the allocators are running, a pointer none of them owns is a
        // caller's fault, and handing it to the system free would corrupt the heap.
        if (m_Ready)
            ErrorStringMsg("Attempting to free memory at %p that no allocator owns; the block is left alone", block);
        return;
    }
    if (allocator != m_SystemAllocator && m_LoggingEnabled)
    {
        const size_t size = allocator->GetRequestedPtrSize(block);
        const size_t total = GetTotalAllocatedMemory();
        printf_console("Generic Deallocate (0x%p): -%11zu\tTotal: %.2fMB (%zu)\n", block, size, total / 1048576.0,
                       total);
    }
    if (allocator != m_SystemAllocator && allocator->IsConsoleLoggingEnabled())
    {
        const size_t size = allocator->GetRequestedPtrSize(block);
        const size_t total = allocator->GetAllocatedMemorySize();
        printf_console("Allocator(%s).GenericDeallocate (0x%p): -%11zu\tTotal: %.2fMB (%zu)\n", allocator->GetName(),
                       block, size, total / 1048576.0, total);
    }
    allocator->Deallocate(block);
}

void MemoryManager::FallbackDeallocate(void* block, const MemLabelId& label, const char* file, int line)
{
    BaseAllocator* allocator = GetAllocatorContainingPtr(block);
    if (allocator != nullptr)
    {
        const AllocationLogDetails details{
            block, allocator->GetRequestedPtrSize(block), kFreeAlignment, label, "Deallocate", file, line};
        RegisterDeallocationBase(details, allocator);
    }
    Deallocate(block, file, line);
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* block)
{
    if (block == nullptr)
        return nullptr;
    const uint16_t owner = LowLevelVirtualAllocator::GetOwner(m_VirtualAllocator->GetBlockInfoFromPointer(block));
    if (BaseAllocator* allocator = m_VirtualAllocator->GetAllocatorFromIdentifier(owner))
        return allocator;
    if (m_FastTempAllocator != nullptr && m_FastTempAllocator->Contains(block))
        return m_FastTempAllocator;
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(block))
            return m_Allocators[i];
    }
    if (m_SystemAllocator->Contains(block))
        return m_SystemAllocator;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    for (uintptr_t value : m_CustomAllocators)
    {
        if (value > static_cast<uintptr_t>(kMemMaxCustomAllocators) &&
            reinterpret_cast<BaseAllocator*>(value)->Contains(block))
            return reinterpret_cast<BaseAllocator*>(value);
    }
    return nullptr;
}

void* MemoryManager::Reallocate(void* block, size_t size, size_t alignment, const MemLabelId& label,
                                AllocateOptions options, const char* file, int line)
{
    if (block == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(block, label, file, line);
        return nullptr;
    }
    CheckAllocationAllowed(size, label, file, line);
    if (!IsValidLabel(label))
    {
        ErrorStringMsg("Reallocation under the unknown memory label %d", label.identifier);
        return nullptr;
    }
    alignment = NormalizeAlignment(alignment);
    if (size > SIZE_MAX - alignment - 65536)
    {
        WarnAdditionOverflow(options);
        return nullptr;
    }
    if (!m_Ready)
        return ReallocateFallbackToAllocateDeallocate(block, size, alignment, label, options, file, line);

    if (!label.IsTempLabel())
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr || !allocator->Contains(block))
            return ReallocateFallbackToAllocateDeallocate(block, size, alignment, label, options, file, line);
        MemoryLock::Scope lock(GetMemoryLock(), allocator);
        ProfileMemScope scope(s_NativeReallocMarker, label.identifier);

        // Keep the root record alive while the block is unregistered.
        const AllocationRootWithSalt root = allocator->GetProfilerHeader(block) != nullptr
                                                ? get_root_reference(block, label)
                                                : AllocationRootWithSalt::kNoRoot;
        retain_root_reference(root);
        const AllocationLogDetails oldDetails{
            block, allocator->GetRequestedPtrSize(block), kFreeAlignment, label, "Reallocate (Dealloc)", file, line};
        RegisterDeallocation(oldDetails, allocator);
        void* newBlock = allocator->Reallocate(block, size, static_cast<int>(alignment));
        if (newBlock != nullptr)
        {
            const AllocationLogDetails newDetails{
                newBlock, allocator->GetRequestedPtrSize(newBlock), alignment, label, "Reallocate (Alloc)", file, line};
            RegisterAllocation(newDetails, allocator);
            release_root_reference(root);
            return newBlock;
        }
        AllocationLogDetails rollback = oldDetails;
        rollback.operation = "Reallocate (Rollback Dealloc Registration)";
        RegisterAllocation(rollback, allocator);
        release_root_reference(root);
        return ReallocateFallbackToAllocateDeallocate(block, size, alignment, label, options, file, line);
    }

    const bool logged = LogsTemporaryAllocation(size);
    if (logged)
    {
        BaseAllocator* owner = GetAllocatorContainingPtr(block);
        const uint64_t oldSize = owner != nullptr ? owner->GetRequestedPtrSize(block) : 0;
        InvokeAllocationLog({block, oldSize, kFreeAlignment, label, "Reallocate (Dealloc)", file, line});
    }
    BaseAllocator* allocator = label.identifier == kMemTempAllocId && m_FastTempAllocator != nullptr
                                   ? m_FastTempAllocator
                                   : GetAllocator(label);
    if (allocator->Contains(block))
    {
        if (void* newBlock = allocator->Reallocate(block, size, static_cast<int>(alignment)))
        {
            if (logged)
                InvokeAllocationLog({newBlock, size, alignment, label, "Reallocate (Alloc)", file, line});
            return newBlock;
        }
    }
    return ReallocateFallbackToAllocateDeallocate(block, size, alignment, label, options, file, line);
}

void* MemoryManager::ReallocateFallbackToAllocateDeallocate(void* block, size_t size, size_t alignment,
                                                            const MemLabelId& label, AllocateOptions options,
                                                            const char* file, int line)
{
    BaseAllocator* labelAllocator = GetAllocator(label);
    BaseAllocator* owner = labelAllocator != nullptr && labelAllocator->Contains(block)
                               ? labelAllocator
                               : GetAllocatorContainingPtr(block);
    if (owner == nullptr)
    {
        // Copying from a block no allocator owns would read memory of unknown size.
        ErrorStringMsg("Attempting to reallocate memory at %p that no allocator owns", block);
        return nullptr;
    }
    void* newBlock = Allocate(size, alignment, label, options, file, line);
    if (newBlock == nullptr)
        return nullptr; // the old block stays valid
    const size_t oldSize = owner->GetPtrSize(block);
    memcpy(newBlock, block, oldSize < size ? oldSize : size);
    Deallocate(block, label, file, line);
    return newBlock;
}

bool MemoryManager::TryTransferMemoryBetweenLabels(void* block, const MemLabelId& from, const MemLabelId& to,
                                                   size_t size, size_t alignment, AllocateOptions, const char* file,
                                                   int line)
{
    if (block == nullptr)
        return true;
    if (from.identifier == to.identifier)
    {
        if (!(from.rootReference == to.rootReference))
            transfer_ownership(block, from, to.rootReference);
        return true;
    }
    BaseAllocator* fromAllocator = GetAllocator(from);
    if (fromAllocator == nullptr || fromAllocator != GetAllocator(to))
        return false;
    const uint64_t requested = fromAllocator->GetRequestedPtrSize(block);
    TransferAllocation({block, requested, alignment, from, "TryTransferMemoryBetweenLabels from", file, line},
                       {block, requested, alignment, to, "TryTransferMemoryBetweenLabels to", file, line});
    return true;
}

void MemoryManager::TransferAllocation(const AllocationLogDetails& from, const AllocationLogDetails& to)
{
    if (from.block != nullptr && !from.label.IsTempLabel())
    {
        if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
            profiler->UnregisterAllocation(from.block, static_cast<size_t>(from.size), from.label);
        AddLabelCounts(from.label.identifier, -static_cast<int64_t>(from.size), -1);
    }
    if (to.block != nullptr && to.label.identifier >= kMemRegularLabelsId)
    {
        AddLabelCounts(to.label.identifier, static_cast<int64_t>(to.size), 1);
        if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
            profiler->RegisterAllocation(
                {GetAllocator(to.label), to.block, static_cast<size_t>(to.size), to.label, to.file, to.line});
    }
}

void MemoryManager::OutOfMemoryError(size_t size, size_t alignment, const MemLabelId& label, const char* file, int line)
{
    constexpr size_t kHeapBufferSize = 32768;
    char stackBuffer[512];
    char* heapBuffer = static_cast<char*>(malloc_internal(kHeapBufferSize, 16, kMemTempAlloc,
                                                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    char* text = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    const size_t capacity = heapBuffer != nullptr ? kHeapBufferSize : sizeof(stackBuffer);

    const int length = snprintf(text, capacity,
                                "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu "
                                "alignment. MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
                                size, alignment, GetMemcatName(label), line, file != nullptr ? file : "");
    if (length < 0 || static_cast<size_t>(length) >= capacity)
    {
        printf_console("Could not allocate memory: System out of memory!\n");
        FatalErrorString("Could not allocate memory: System out of memory!\n");
        if (heapBuffer != nullptr)
            free_alloc_internal(heapBuffer, kMemTempAlloc, __FILE__, __LINE__);
        return;
    }

    size_t used = static_cast<size_t>(length);
    if (heapBuffer != nullptr && capacity - used >= 17)
    {
        used += static_cast<size_t>(snprintf(text + used, capacity - used, "Memory overview\n\n"));
        for (int i = 0; i < GetAllocatorCount(); ++i)
        {
            const BaseAllocator* allocator = GetAllocatorAtIndex(i);
            if (allocator == nullptr)
                continue;
            char entry[256];
            const int entryLength =
                snprintf(entry, sizeof(entry), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                         allocator->GetName(), allocator->GetAllocatedMemorySize(),
                         allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedMemorySize());
            if (entryLength < 0 || entryLength > 255)
                continue;
            if (used + static_cast<size_t>(entryLength) >= capacity)
                break;
            memcpy(text + used, entry, static_cast<size_t>(entryLength) + 1);
            used += static_cast<size_t>(entryLength);
        }
    }

    printf_console("%s", text);
    DebugStringToFile(text, file != nullptr ? file : "", line, -1, 0x8011);
    if (heapBuffer != nullptr)
        free_alloc_internal(heapBuffer, kMemTempAlloc, __FILE__, __LINE__);
}
