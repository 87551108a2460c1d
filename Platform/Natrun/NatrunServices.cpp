// Small services the host may use: statistics, memory snapshots, plug-in lookup, the runtime's log,
// the debugger agent and the TLS interface. The runtime has no debugger agent and no TLS layer of
// its own, so those keep what they are given and report nothing attached.
#include <atomic>
#include <cstdio>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunGc.h"
#include "Platform/Natrun/NatrunRuntime.h"

// A snapshot of the managed heap's size and of the metadata it was captured with.
struct NatrunManagedMemorySnapshot
{
    uint64_t heapSize;
    uint64_t usedSize;
    uint64_t classCount;
};

using namespace natrun;

namespace
{
std::atomic<NatrunFindPluginCallback> s_FindPlugin{nullptr};
std::atomic<NatrunLogCallback> s_Log{nullptr};
std::atomic<NatrunDebuggerTransport*> s_DebuggerTransport{nullptr};
std::atomic<const void*> s_TlsInterface{nullptr};

// The statistics natrun_stats_get_value reports.
enum Statistic
{
    kStatisticHeapSize = 0,
    kStatisticUsedSize = 1,
    kStatisticCollections = 2,
    kStatisticClasses = 3,
};

uint64_t ClassCount()
{
    uint64_t count = 0;
    for (const NatrunImage* image : State().images)
        count += image->classes.size();
    return count;
}
} // namespace

extern "C"
{
    bool natrun_stats_dump_to_file(const char* path)
    {
        if (path == nullptr)
            return false;
        FILE* file = fopen(path, "w");
        if (file == nullptr)
            return false;
        fprintf(file, "heap size: %llu\nused size: %llu\ncollections: %llu\nclasses: %llu\n",
                static_cast<unsigned long long>(natrun_stats_get_value(kStatisticHeapSize)),
                static_cast<unsigned long long>(natrun_stats_get_value(kStatisticUsedSize)),
                static_cast<unsigned long long>(natrun_stats_get_value(kStatisticCollections)),
                static_cast<unsigned long long>(natrun_stats_get_value(kStatisticClasses)));
        return fclose(file) == 0;
    }

    uint64_t natrun_stats_get_value(int statistic)
    {
        switch (statistic)
        {
            case kStatisticHeapSize:
                return static_cast<uint64_t>(natrun_gc_get_heap_size());
            case kStatisticUsedSize:
                return static_cast<uint64_t>(natrun_gc_get_used_size());
            case kStatisticCollections:
                return static_cast<uint64_t>(GC_get_gc_no());
            case kStatisticClasses:
                return IsInitialized() ? ClassCount() : 0;
            default:
                return 0;
        }
    }

    NatrunManagedMemorySnapshot* natrun_capture_memory_snapshot()
    {
        NatrunManagedMemorySnapshot* snapshot = New<NatrunManagedMemorySnapshot>();
        if (snapshot == nullptr)
            return nullptr;
        snapshot->heapSize = static_cast<uint64_t>(natrun_gc_get_heap_size());
        snapshot->usedSize = static_cast<uint64_t>(natrun_gc_get_used_size());
        snapshot->classCount = IsInitialized() ? ClassCount() : 0;
        return snapshot;
    }

    void natrun_free_captured_memory_snapshot(NatrunManagedMemorySnapshot* snapshot)
    {
        Delete(snapshot);
    }

    void natrun_set_find_plugin_callback(NatrunFindPluginCallback callback)
    {
        s_FindPlugin.store(callback);
    }

    void natrun_register_log_callback(NatrunLogCallback callback)
    {
        s_Log.store(callback);
    }

    bool natrun_is_debugger_attached()
    {
        return false;
    }

    void natrun_register_debugger_agent_transport(NatrunDebuggerTransport* transport)
    {
        s_DebuggerTransport.store(transport);
    }

    bool natrun_debug_get_method_info(const NatrunMethod* method, NatrunMethodDebugInfo* info)
    {
        // A method without a body has no code to describe.
        if (method == nullptr || info == nullptr || method->body == nullptr)
            return false;
        info->codeStart = reinterpret_cast<const void*>(method->body);
        info->codeSize = 0;
        info->file = nullptr;
        return true;
    }

    void natrun_oxlen_install_oxlentls_interface(const void* tlsInterface)
    {
        s_TlsInterface.store(tlsInterface);
    }
}
