// The collected heap (bdwgc): objects, uncollectable blocks for statics and strong handles, the
// collector's modes and statistics, the write barrier and heap walks. Collection is not
// incremental unless the host starts an incremental collection.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunGc.h"
#include "Platform/Natrun/NatrunHeapStructArrays.h"
#include "Platform/Natrun/NatrunProfiling.h"
#include "Platform/Natrun/NatrunRuntime.h"
#include "Platform/Natrun/NatrunThreads.h"

namespace natrun
{
namespace
{
std::atomic<NatrunAllocationTracker> s_AllocationTracker{nullptr};
std::atomic<NatrunWriteBarrierTracker> s_WriteBarrierTracker{nullptr};
std::atomic<int64_t> s_MaxTimeSliceNs{0};
// The mode last set (0 disabled, 1 enabled, 2 manual): 0 and 2 hold automatic collection off.
std::atomic<int> s_Mode{1};
std::atomic<bool> s_Incremental{false};

// Both run under the collector's lock. Every event is reported with the collector's own code: from
// the world stopping (kNatrunCollectionPreStopWorld) to its start again
// (kNatrunCollectionPostStartWorld) the collection holds every managed thread.
void OnCollectionEvent(GC_EventType event)
{
    CollectorLockScope locked;
    ReportCollection(static_cast<int>(event));
}
static_assert(int(GC_EVENT_START) == kNatrunCollectionStart && int(GC_EVENT_END) == kNatrunCollectionEnd &&
              int(GC_EVENT_PRE_STOP_WORLD) == kNatrunCollectionPreStopWorld &&
              int(GC_EVENT_POST_START_WORLD) == kNatrunCollectionPostStartWorld);

void OnHeapResize(GC_word size)
{
    CollectorLockScope locked;
    ReportHeapResize(static_cast<int64_t>(size));
}

// A runtime with strict barriers (NATRUN_STRICT_WBARRIERS set in the environment when first asked,
// before the runtime starts) reports every allocation and barrier and never collects, so that the
// host can check afterwards that every stored reference went through the barrier.
bool StrictBarriers()
{
    static const bool s_Strict = []
    {
        const char* value = std::getenv("NATRUN_STRICT_WBARRIERS");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return s_Strict;
}

// The allocation kinds a strict runtime reports.
constexpr int32_t kTrackedPointerFree = 0;
constexpr int32_t kTrackedWordByWord = 1;
constexpr int32_t kTrackedNeverReferenced = 2;
constexpr int32_t kTrackedClassBitmap = 3;

// Before the block is used: the tracker clears it.
void ReportToTracker(void* block, size_t size, int32_t kind)
{
    if (NatrunAllocationTracker tracker = s_AllocationTracker.load())
        tracker(block, size, kind);
}

} // namespace

void InitializeHeap()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    GC_INIT();
    GC_allow_register_threads();
    GC_set_on_collection_event(OnCollectionEvent);
    GC_set_on_heap_resize(OnHeapResize);
    if (StrictBarriers())
        GC_disable();
    InitializeStructArrayKind();
}

NatrunObject* AllocateObject(const NatrunClass* klass, size_t size)
{
    NatrunObject* object = AllocateObjectUnreported(klass, size);
    if (object != nullptr)
        ReportAllocation(object, object->klass);
    return object;
}

NatrunObject* AllocateObjectUnreported(const NatrunClass* klass, size_t size)
{
    if (CurrentThreadState() == nullptr)
    {
        fprintf(stderr, "natrun: managed allocation on a thread that is not attached\n");
        return nullptr;
    }
    if (CollectorLockHeldByCurrentThread())
    {
        fprintf(stderr, "natrun: managed allocation while the collector's lock is held\n");
        return nullptr;
    }
    // Objects without references are not scanned; the collector zeroes only the scanned kinds.
    void* block = klass->rank == 1 ? AllocateStructArray(klass, size) : nullptr;
    if (block == nullptr)
        block = klass->hasReferences ? GC_MALLOC(size) : GC_MALLOC_ATOMIC(size);
    if (block == nullptr)
        return nullptr;
    if (!klass->hasReferences)
        std::memset(block, 0, size);
    if (StrictBarriers())
    {
        // Objects of up to 62 words have their class's bitmap; arrays are scanned word by word.
        const int32_t kind = !klass->hasReferences                               ? kTrackedPointerFree
                             : klass->rank == 0 && klass->instanceSize <= 62 * 8 ? kTrackedClassBitmap
                                                                                 : kTrackedWordByWord;
        ReportToTracker(block, size, kind);
    }
    NatrunObject* object = static_cast<NatrunObject*>(block);
    object->klass = const_cast<NatrunClass*>(klass);
    return object;
}

void* AllocateUncollectable(size_t size)
{
    void* block = GC_MALLOC_UNCOLLECTABLE(size);
    if (block != nullptr && StrictBarriers())
        ReportToTracker(block, size, kTrackedNeverReferenced);
    return block;
}

void FreeUncollectable(void* block)
{
    if (block != nullptr)
        GC_FREE(block);
}
} // namespace natrun

using namespace natrun;

namespace
{
struct HeapWalk
{
    NatrunHeapChunkCallback callback;
    void* user;
};

void VisitReachable(void* object, size_t bytes, void* user)
{
    const HeapWalk* walk = static_cast<const HeapWalk*>(user);
    const NatrunHeapChunk chunk = {object, bytes};
    walk->callback(&chunk, walk->user);
}

void* WalkHeapLocked(void* user)
{
    CollectorLockScope locked;
    GC_enumerate_reachable_objects_inner(VisitReachable, user);
    return nullptr;
}

void ApplyMode(int mode)
{
    const bool holdOff = mode != 1;
    const bool disabled = GC_is_disabled() != 0;
    if (holdOff && !disabled)
        GC_disable();
    else if (!holdOff && disabled)
        GC_enable();
}
} // namespace

extern "C"
{
    void natrun_gc_collect(int)
    {
        // Manual mode still collects on request; disabled mode does not.
        const int mode = s_Mode.load();
        if (mode == 0)
            return;
        if (mode == 2)
            GC_enable();
        GC_gcollect();
        if (mode == 2)
            GC_disable();
    }

    int32_t natrun_gc_collect_a_little()
    {
        return GC_collect_a_little();
    }

    void natrun_gc_start_incremental_collection()
    {
        if (!s_Incremental.exchange(true))
            GC_enable_incremental();
        GC_start_incremental_collection();
    }

    void natrun_gc_disable()
    {
        GC_disable();
    }

    void natrun_gc_enable()
    {
        GC_enable();
    }

    bool natrun_gc_is_disabled()
    {
        return GC_is_disabled() != 0;
    }

    void natrun_gc_set_mode(int mode)
    {
        if (mode < 0 || mode > 2)
        {
            fprintf(stderr, "natrun: unknown collector mode %d\n", mode);
            return;
        }
        if (s_Mode.exchange(mode) != mode)
            ApplyMode(mode);
    }

    int64_t natrun_gc_get_max_time_slice_ns()
    {
        return s_MaxTimeSliceNs.load();
    }

    void natrun_gc_set_max_time_slice_ns(int64_t nanoseconds)
    {
        s_MaxTimeSliceNs.store(nanoseconds);
        const int64_t milliseconds = nanoseconds / 1000000;
        GC_set_time_limit(nanoseconds <= 0 ? GC_TIME_UNLIMITED
                                           : static_cast<unsigned long>(milliseconds > 0 ? milliseconds : 1));
    }

    bool natrun_gc_is_incremental()
    {
        return GC_is_incremental_mode() != 0;
    }

    int64_t natrun_gc_get_used_size()
    {
        return static_cast<int64_t>(GC_get_heap_size() - GC_get_free_bytes());
    }

    int64_t natrun_gc_get_heap_size()
    {
        return static_cast<int64_t>(GC_get_heap_size());
    }

    void natrun_gc_wbarrier_set_field(NatrunObject*, void** slot, NatrunObject* value)
    {
        *slot = value;
        if (NatrunWriteBarrierTracker tracker = s_WriteBarrierTracker.load())
            tracker(slot);
    }

    bool natrun_gc_has_strict_wbarriers()
    {
        return StrictBarriers();
    }

    void natrun_gc_set_external_allocation_tracker(NatrunAllocationTracker tracker)
    {
        s_AllocationTracker.store(tracker);
    }

    void natrun_gc_set_external_wbarrier_tracker(NatrunWriteBarrierTracker tracker)
    {
        s_WriteBarrierTracker.store(tracker);
    }

    void natrun_gc_foreach_heap(NatrunHeapChunkCallback callback, void* user)
    {
        if (callback == nullptr)
            return;
        HeapWalk walk = {callback, user};
        GC_call_with_alloc_lock(WalkHeapLocked, &walk);
    }

    void natrun_stop_gc_world()
    {
        GC_stop_world_external();
    }

    void natrun_start_gc_world()
    {
        GC_start_world_external();
    }

    void* natrun_gc_alloc_fixed(size_t size)
    {
        return AllocateUncollectable(size);
    }

    void natrun_gc_free_fixed(void* block)
    {
        FreeUncollectable(block);
    }

    int natrun_object_header_size()
    {
        return kNatrunObjectHeaderSize;
    }

    int natrun_array_object_header_size()
    {
        return kNatrunArrayHeaderSize;
    }

    int natrun_offset_of_array_length_in_array_object_header()
    {
        return kNatrunArrayLengthOffset;
    }

    int natrun_offset_of_array_bounds_in_array_object_header()
    {
        return kNatrunArrayBoundsOffset;
    }

    int natrun_allocation_granularity()
    {
        return kNatrunAllocationGranularity;
    }
}
