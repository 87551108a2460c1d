#pragma once
// The runtime's additions to its collector, built with it against its private state and exported
// for the managed runtime: the used ranges of the collected heap (for memory snapshots) and a
// gcj vector kind for arrays of value types holding references, marked element by element from a
// repeated bitmap. Nothing in the engine calls them.
#include <cstddef>

#include "Platform/Natrun/NatrunGc.h"

#define NATRUN_GC_EXPORT __attribute__((visibility("default")))

extern "C"
{
    typedef void (*GC_heap_section_proc)(void* user_data, GC_PTR start, GC_PTR end);

    // Calls back for each used range [start, end) of the heap; nothing for a null callback. The
    // world must be stopped or the collector's lock held.
    NATRUN_GC_EXPORT void GC_foreach_heap_section(void* user_data, GC_heap_section_proc callback);
    // How many ranges GC_foreach_heap_section would report.
    NATRUN_GC_EXPORT unsigned GC_get_heap_section_count(void);
    // A callback for GC_foreach_heap_section that counts into the unsigned its user data points to.
    NATRUN_GC_EXPORT void HeapSectionCountIncrementer(void* context, GC_PTR start, GC_PTR end);

    // Defines the vector kind once, marked by mark_proc at mark_proc_index; later calls change
    // nothing. A null procedure or an index outside the collector's table aborts.
    NATRUN_GC_EXPORT void GC_init_gcj_vector(int mark_proc_index, void* mark_proc);
    // An object of the vector kind whose first word is ptr_to_struct_containing_descr and whose
    // other words are zero; the out-of-memory handler's result when memory runs out, and null
    // (with a message) before GC_init_gcj_vector.
    NATRUN_GC_EXPORT void* GC_gcj_vector_malloc(size_t lb, void* ptr_to_struct_containing_descr);
    // Pushes mark-stack entries for the elements of [start, end), each words_per_element words
    // laid out as element_desc (a boxed value's bitmap descriptor) says; arrays of more than 256
    // elements or element groups push a continuation that returns to the runtime's procedure
    // (environment 1). Returns the new top of the stack.
    NATRUN_GC_EXPORT struct GC_ms_entry* GC_gcj_vector_mark_proc(struct GC_ms_entry* mark_stack_ptr,
                                                                 struct GC_ms_entry* mark_stack_limit,
                                                                 GC_word element_desc, GC_word* start, GC_word* end,
                                                                 unsigned words_per_element);
}
