// The scripting layer's images, domain and threads, the collector and its handles, and the
// registration of internal calls.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

using namespace NatrunBinding;

namespace
{
// Set while the calling thread is inside a runtime call that holds the collector's lock (a heap or
// handle walk, a stopped world): code it calls back must not run managed code, which would wait for
// that lock forever.
thread_local int t_CollectorLockDepth = 0;

class CollectorLockScope
{
public:
    CollectorLockScope() { ++t_CollectorLockDepth; }
    ~CollectorLockScope() { --t_CollectorLockDepth; }
    CollectorLockScope(const CollectorLockScope&) = delete;
    CollectorLockScope& operator=(const CollectorLockScope&) = delete;
};

dynamic_array<ScriptingICallRegistrationCallback>* g_icall_registration_callbacks = nullptr;

void ReleaseRegistrationCallbacks(void*)
{
    if (g_icall_registration_callbacks != nullptr)
        OXLEN_DELETE(g_icall_registration_callbacks, kMemScriptingNativeRuntime);
}

RegisterRuntimeInitializeAndCleanup s_RegistrationCallbacksCleanup(nullptr, ReleaseRegistrationCallbacks, 1);
} // namespace

ScriptingImagePtr scripting_get_corlib()
{
    return natrun_get_corlib();
}

const char* scripting_image_get_name(ScriptingImagePtr image)
{
    return natrun_image_get_name(image);
}

size_t scripting_image_get_class_count(ScriptingImagePtr image)
{
    return natrun_image_get_class_count(image);
}

ScriptingClassPtr scripting_image_get_class(ScriptingImagePtr image, size_t index)
{
    return const_cast<ScriptingClassPtr>(natrun_image_get_class(image, index));
}

ScriptingDomainPtr scripting_domain_get()
{
    return natrun_domain_get();
}

ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr domain)
{
    ScriptingThreadPtr thread = nullptr;
    natrun_gc_wbarrier_set_field(nullptr, reinterpret_cast<void**>(&thread),
                                 reinterpret_cast<NatrunObject*>(natrun_thread_attach(domain)));
    return thread;
}

void scripting_thread_detach(ScriptingThreadPtr thread)
{
    natrun_thread_detach(thread);
}

bool scripting_thread_is_attached()
{
    return natrun_thread_current() != nullptr;
}

void scripting_gc_collect_unsafe(int generation)
{
    natrun_gc_collect(generation);
}

int scripting_gc_maxgeneration()
{
    return 0;
}

int scripting_gc_collect_a_little()
{
    return natrun_gc_collect_a_little();
}

void scripting_gc_start_incremental_collection()
{
    natrun_gc_start_incremental_collection();
}

void scripting_gc_set_mode(int mode)
{
    natrun_gc_set_mode(mode);
}

bool scripting_gc_is_incremental()
{
    return natrun_gc_is_incremental();
}

void scripting_gc_set_max_time_slice_ns(uint64_t nanoseconds)
{
    natrun_gc_set_max_time_slice_ns(static_cast<int64_t>(nanoseconds));
}

uint64_t scripting_gc_get_max_time_slice_ns()
{
    return static_cast<uint64_t>(natrun_gc_get_max_time_slice_ns());
}

int64_t scripting_gc_get_used_size()
{
    return natrun_gc_get_used_size();
}

int64_t scripting_gc_get_heap_size()
{
    return natrun_gc_get_heap_size();
}

void scripting_gc_stop_world()
{
    natrun_stop_gc_world();
    ++t_CollectorLockDepth;
}

void scripting_gc_start_world()
{
    --t_CollectorLockDepth;
    natrun_start_gc_world();
}

void scripting_gc_heap_foreach(NatrunHeapChunkCallback callback, void* user)
{
    CollectorLockScope locked;
    natrun_gc_foreach_heap(callback, user);
}

namespace
{
struct TargetVisit
{
    void (*callback)(ScriptingObjectPtr object, void* user);
    void* user;
};

void VisitTarget(NatrunObject* object, void* user)
{
    const TargetVisit* visit = static_cast<const TargetVisit*>(user);
    visit->callback(ScriptingObjectPtr(object), visit->user);
}
} // namespace

void scripting_gchandle_foreach_get_target(void (*callback)(ScriptingObjectPtr object, void* user), void* user)
{
    CollectorLockScope locked;
    TargetVisit visit = {callback, user};
    natrun_gchandle_foreach_get_target(VisitTarget, &visit);
}

uint64_t scripting_gchandle_new(ScriptingObjectPtr object, bool pinned)
{
    return natrun_gchandle_new(object.GetBackendPointer(), pinned);
}

uint64_t scripting_gchandle_new_weakref(ScriptingObjectPtr object, bool trackResurrection)
{
    return natrun_gchandle_new_weakref(object.GetBackendPointer(), trackResurrection);
}

void scripting_gchandle_free(uint64_t handle)
{
    natrun_gchandle_free(static_cast<uint32_t>(handle));
}

bool scripting_gc_lock_held_by_current_thread()
{
    return t_CollectorLockDepth > 0;
}

void scripting_add_internal_call(const char* name, const void* function)
{
    if (g_icall_registration_callbacks != nullptr)
    {
        for (ScriptingICallRegistrationCallback callback : *g_icall_registration_callbacks)
            callback(name, function);
    }
    natrun_add_internal_call(name, function);
}

void scripting_add_icall_registration_callback(ScriptingICallRegistrationCallback callback)
{
    if (g_icall_registration_callbacks == nullptr)
        g_icall_registration_callbacks =
            OXLEN_NEW(dynamic_array<ScriptingICallRegistrationCallback>, kMemScriptingNativeRuntime)(kMemDynamicArray);
    g_icall_registration_callbacks->push_back(callback);
}

const NatrunAssembly** scripting_domain_get_assemblies(ScriptingDomainPtr domain, size_t* count)
{
    return natrun_domain_get_assemblies(domain, count);
}

ScriptingImagePtr scripting_assembly_get_image(const NatrunAssembly* assembly)
{
    return natrun_assembly_get_image(assembly);
}

bool scripting_debug_get_method_info(ScriptingMethodPtr method, NatrunMethodDebugInfo* info)
{
    return natrun_debug_get_method_info(method, info);
}

void scripting_profiler_install(NatrunProfiler* profiler, NatrunProfileShutdownCallback shutdown)
{
    natrun_profiler_install(profiler, shutdown);
}

void scripting_profiler_install_enter_leave(NatrunProfileMethodCallback enter, NatrunProfileMethodCallback leave)
{
    natrun_profiler_install_enter_leave(enter, leave);
}

void scripting_profiler_install_allocation(NatrunProfileAllocationCallback callback)
{
    natrun_profiler_install_allocation(callback);
}

void scripting_profiler_install_gc(NatrunProfileCollectionCallback collection,
                                   NatrunProfileHeapResizeCallback heapResize)
{
    natrun_profiler_install_gc(collection, heapResize);
}

void scripting_profiler_install_thread(NatrunProfileThreadCallback start, NatrunProfileThreadCallback end)
{
    natrun_profiler_install_thread(start, end);
}

void scripting_profiler_set_events(int events)
{
    natrun_profiler_set_events(events);
}
