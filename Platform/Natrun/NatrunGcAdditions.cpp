// Built against the collector's private headers with its own options (cmake/NatrunCollector.cmake):
// the heap section table, the free block lists, the kind and mark procedure tables and the mark
// stack are its internals. Each fact about them that this file relies on is pinned below.
#include "Platform/Natrun/NatrunGcAdditions.h"

#include <type_traits>

#include "Platform/Natrun/NatrunGcHeapWalk.h"

#include "private/gc_pmark.h"
#include "private/gc_priv.h"

// The free block lists are defined in allchblk.c only: 61 lists (N_HBLK_FLS + 1), pinned by the
// collector tests against the library's symbol.
extern "C" struct hblk* GC_hblkfreelist[];

namespace
{
constexpr int kHeapFreeLists = 61;
constexpr size_t kVectorFreeListBytes = (MAXOBJGRANULES + 1) * sizeof(void*);
constexpr unsigned kGroupLimit = 256;
// What the collector itself drops on an overflow (INITIAL_MARK_STACK_SIZE / 8, defined in mark.c
// only): pinned by the collector tests against its own overflow handler.
constexpr size_t kMarkStackDiscards = 512;

static_assert(FREE_BLK == 4, "free heap blocks carry flag 4");
static_assert(MAX_JUMP == 4095, "header lookups below 4096 are forwarding entries");
static_assert(MS_INVALID == 5, "an overflow leaves the mark state invalid");
static_assert(MAXOBJKINDS == 16, "the collector has room for 16 kinds");
static_assert(GRANULE_BYTES == 16 && MAXOBJGRANULES == 128 && kVectorFreeListBytes == 1032);
static_assert(GC_DS_TAGS == 3 && GC_DS_BITMAP == 1 && GC_DS_PROC == 2 && GC_LOG_MAX_MARK_PROCS == 6);
static_assert(sizeof(mse) == 16 && offsetof(mse, mse_start) == 0 && offsetof(mse, mse_descr) == 8);
// The slow path allocates through the collector's inner allocator, declared in its private header.
static_assert(std::is_same_v<decltype(&GC_generic_malloc_inner), void* (*)(size_t, int)>);

bool s_VectorInitialized = false;
int s_VectorMarkProcIndex = 0;
void** s_VectorFreeLists = nullptr;
unsigned s_VectorKind = 0;
unsigned s_SlowAllocations = 0;
word s_LastFinalizedGc = 0;

// The collector's heap as the walk sees it; runs with the world stopped or the lock held.
struct CollectorHeap
{
    size_t SectionCount() const { return GC_n_heap_sects; }
    char* SectionStart(size_t index) const { return reinterpret_cast<char*>(GC_heap_sects[index].hs_start); }
    size_t SectionBytes(size_t index) const { return GC_heap_sects[index].hs_bytes; }

    char* LowestFreeBlockAtOrAbove(char* address, size_t* bytes) const
    {
        char* lowest = nullptr;
        for (int list = 0; list < kHeapFreeLists; ++list)
        {
            for (struct hblk* block = GC_hblkfreelist[list]; block != nullptr;)
            {
                hdr* header = HDR(block);
                char* start = reinterpret_cast<char*>(block);
                if (start >= address && (lowest == nullptr || start < lowest))
                {
                    lowest = start;
                    *bytes = header->hb_sz;
                }
                block = header->hb_next;
            }
        }
        return lowest;
    }

    bool IsUsedBlock(char* address) const
    {
        hdr* header = HDR(address);
        return !IS_FORWARDING_ADDR_OR_NIL(header) && (header->hb_flags & FREE_BLK) == 0;
    }
};

// Pending finalizers get their notice when a collection happened since the last one; the lock is
// given up meanwhile, as the collector's own allocators do.
void NotifyFinalizersIfCollected()
{
    if (GC_gc_no == s_LastFinalizedGc || !GC_is_initialized)
        return;
    UNLOCK();
    GC_INVOKE_FINALIZERS();
    LOCK();
    s_LastFinalizedGc = GC_gc_no;
}

void* AllocateVectorSlow(size_t bytes)
{
    NotifyFinalizersIfCollected();
    void* object = GC_generic_malloc_inner(bytes, static_cast<int>(s_VectorKind));
    if (++s_SlowAllocations % 13 == 0)
        GC_clear_stack(nullptr);
    return object;
}

mse* SignalOverflow(mse* top)
{
    GC_mark_state = MS_INVALID;
#ifdef PARALLEL_MARK
    // A parallel marker works on a local stack, which the collector grows itself when it hands the
    // stack back; only the global stack asks for a larger size.
    if (!GC_parallel)
        GC_mark_stack_too_small = TRUE;
#else
    GC_mark_stack_too_small = TRUE;
#endif
    GC_COND_LOG_PRINTF("Mark stack overflow; current size = %lu entries\n", (unsigned long)GC_mark_stack_size);
    return top - kMarkStackDiscards;
}

mse* Push(mse* top, mse* limit, const GC_word* start, word descriptor)
{
    ++top;
    if (top >= limit)
        top = SignalOverflow(top);
    top->mse_start = reinterpret_cast<ptr_t>(const_cast<GC_word*>(start));
    top->mse_descr.w = descriptor;
    return top;
}
} // namespace

extern "C"
{
    void GC_foreach_heap_section(void* user_data, GC_heap_section_proc callback)
    {
        if (callback == nullptr)
            return;
        natrun::WalkUsedHeapRanges(CollectorHeap(), [&](char* start, char* end) { callback(user_data, start, end); });
    }

    unsigned GC_get_heap_section_count(void)
    {
        unsigned count = 0;
        natrun::WalkUsedHeapRanges(CollectorHeap(), [&](char*, char*) { ++count; });
        return count;
    }

    void HeapSectionCountIncrementer(void* context, GC_PTR, GC_PTR)
    {
        ++*static_cast<unsigned*>(context);
    }

    void GC_init_gcj_vector(int mark_proc_index, void* mark_proc)
    {
        if (mark_proc == nullptr)
            ABORT("GC_init_gcj_vector: bad index");
        GC_init();
        DCL_LOCK_STATE;
        LOCK();
        if (!s_VectorInitialized)
        {
            s_VectorInitialized = true;
            s_VectorMarkProcIndex = mark_proc_index;
            if (mark_proc_index < 0 || static_cast<unsigned>(mark_proc_index) >= MAX_MARK_PROCS)
                ABORT("GC_init_gcj_vector: bad index");
            GC_mark_procs[mark_proc_index] = reinterpret_cast<GC_mark_proc>(mark_proc);
            s_VectorFreeLists = static_cast<void**>(GC_INTERNAL_MALLOC(kVectorFreeListBytes, PTRFREE));
            if (s_VectorFreeLists == nullptr)
                ABORT("Failed to allocate freelist for new kind");
            BZERO(s_VectorFreeLists, kVectorFreeListBytes);
            if (GC_n_kinds >= MAXOBJKINDS)
                ABORT("Too many kinds");
            s_VectorKind = GC_new_kind_inner(s_VectorFreeLists, GC_MAKE_PROC(mark_proc_index, 0), FALSE, TRUE);
        }
        UNLOCK();
    }

    void* GC_gcj_vector_malloc(size_t lb, void* ptr_to_struct_containing_descr)
    {
        DCL_LOCK_STATE;
        void* object = nullptr;
        LOCK();
        if (!s_VectorInitialized)
        {
            UNLOCK();
            GC_err_printf("GC_gcj_vector_malloc: the vector kind is not initialised\n");
            return nullptr;
        }
        if (SMALL_OBJ(lb))
        {
            const word granules = GC_size_map[lb];
            object = s_VectorFreeLists[granules];
            if (object != nullptr)
            {
                s_VectorFreeLists[granules] = obj_link(object);
                GC_bytes_allocd += GRANULES_TO_BYTES(granules);
            }
            else
            {
                object = AllocateVectorSlow(lb);
            }
        }
        else
        {
            object = AllocateVectorSlow(lb);
        }
        if (object == nullptr)
        {
            GC_oom_func handler = GC_oom_fn;
            UNLOCK();
            return handler(lb);
        }
        *static_cast<void**>(object) = ptr_to_struct_containing_descr;
        UNLOCK();
        GC_dirty(object);
        REACHABLE_AFTER_DIRTY(ptr_to_struct_containing_descr);
        return object;
    }

    struct GC_ms_entry* GC_gcj_vector_mark_proc(struct GC_ms_entry* mark_stack_ptr,
                                                struct GC_ms_entry* mark_stack_limit, GC_word element_desc,
                                                GC_word* start, GC_word* end, unsigned words_per_element)
    {
        mse* top = mark_stack_ptr;
        mse* const limit = mark_stack_limit;
        if (top >= limit)
            return SignalOverflow(top);
        if (words_per_element == 0)
            return top;

        const size_t wordsPerElement = words_per_element;
        size_t elements = static_cast<size_t>(end - start) / wordsPerElement;
        // The boxed value's descriptor starts with the two header words; the elements have none.
        const word elementBits = (element_desc << 2) & ~static_cast<word>(0xF);
        const word elementBitmap = elementBits | GC_DS_BITMAP;
        const size_t perGroup = (CPP_WORDSZ - GC_DS_TAG_BITS) / wordsPerElement;
        const word continuation = GC_MAKE_PROC(s_VectorMarkProcIndex, 1);

        if (perGroup < 2)
        {
            if (elements == 0)
                return top;
            if (elements > kGroupLimit)
            {
                top = Push(top, limit, start + kGroupLimit * wordsPerElement, continuation);
                elements = kGroupLimit;
            }
            for (size_t i = 0; i < elements; ++i)
                top = Push(top, limit, start + i * wordsPerElement, elementBitmap);
            return top;
        }

        word groupBits = 0;
        for (size_t k = 0; k < perGroup; ++k)
            groupBits |= elementBits >> (k * wordsPerElement);
        const word groupBitmap = groupBits | GC_DS_BITMAP;
        const size_t groupWords = perGroup * wordsPerElement;
        size_t groups = elements / perGroup;
        size_t rest = elements % perGroup;
        if (groups > 0)
        {
            if (groups > kGroupLimit)
            {
                top = Push(top, limit, start + kGroupLimit * groupWords, continuation);
                groups = kGroupLimit;
                rest = 0;
            }
            for (size_t j = 0; j < groups; ++j)
                top = Push(top, limit, start + j * groupWords, groupBitmap);
        }
        const GC_word* restStart = start + groups * groupWords;
        for (size_t r = 0; r < rest; ++r)
            top = Push(top, limit, restStart + r * wordsPerElement, elementBitmap);
        return top;
    }
}
