#include "Platform/Natrun/NatrunProfiling.h"

#include <atomic>

#include "Platform/Natrun/NatrunExports.h"

namespace natrun
{
namespace
{
// Set on the main thread while nothing runs managed code; read by every thread.
struct Hooks
{
    std::atomic<NatrunProfiler*> profiler{nullptr};
    std::atomic<NatrunProfileShutdownCallback> shutdown{nullptr};
    std::atomic<int> events{0};
    std::atomic<NatrunProfileMethodCallback> enter{nullptr};
    std::atomic<NatrunProfileMethodCallback> leave{nullptr};
    std::atomic<NatrunProfileAllocationCallback> allocation{nullptr};
    std::atomic<NatrunProfileCollectionCallback> collection{nullptr};
    std::atomic<NatrunProfileHeapResizeCallback> heapResize{nullptr};
    std::atomic<NatrunProfileFileIoCallback> fileIo{nullptr};
    std::atomic<NatrunProfileThreadCallback> threadStart{nullptr};
    std::atomic<NatrunProfileThreadCallback> threadEnd{nullptr};
};
Hooks s_Hooks;

bool Wants(int event)
{
    return (s_Hooks.events.load(std::memory_order_relaxed) & event) != 0;
}
} // namespace

void ReportCollection(int event)
{
    if (!Wants(kNatrunProfileCollections))
        return;
    if (NatrunProfileCollectionCallback callback = s_Hooks.collection.load())
        callback(s_Hooks.profiler.load(), event, 0);
}

void ReportHeapResize(int64_t newSize)
{
    if (!Wants(kNatrunProfileCollections))
        return;
    if (NatrunProfileHeapResizeCallback callback = s_Hooks.heapResize.load())
        callback(s_Hooks.profiler.load(), newSize);
}

void ReportAllocation(NatrunObject* object, NatrunClass* klass)
{
    if (!Wants(kNatrunProfileAllocations))
        return;
    if (NatrunProfileAllocationCallback callback = s_Hooks.allocation.load())
        callback(s_Hooks.profiler.load(), object, klass);
}

void ReportEnter(const NatrunMethod* method)
{
    if (!Wants(kNatrunProfileEnterLeave))
        return;
    if (NatrunProfileMethodCallback callback = s_Hooks.enter.load())
        callback(s_Hooks.profiler.load(), method);
}

void ReportLeave(const NatrunMethod* method)
{
    if (!Wants(kNatrunProfileEnterLeave))
        return;
    if (NatrunProfileMethodCallback callback = s_Hooks.leave.load())
        callback(s_Hooks.profiler.load(), method);
}

void ReportThreadStart(unsigned long threadId)
{
    if (!Wants(kNatrunProfileThreads))
        return;
    if (NatrunProfileThreadCallback callback = s_Hooks.threadStart.load())
        callback(s_Hooks.profiler.load(), threadId);
}

void ReportThreadEnd(unsigned long threadId)
{
    if (!Wants(kNatrunProfileThreads))
        return;
    if (NatrunProfileThreadCallback callback = s_Hooks.threadEnd.load())
        callback(s_Hooks.profiler.load(), threadId);
}

void ShutdownProfiler()
{
    NatrunProfileShutdownCallback shutdown = s_Hooks.shutdown.exchange(nullptr);
    NatrunProfiler* profiler = s_Hooks.profiler.exchange(nullptr);
    s_Hooks.events.store(0);
    s_Hooks.enter.store(nullptr);
    s_Hooks.leave.store(nullptr);
    s_Hooks.allocation.store(nullptr);
    s_Hooks.collection.store(nullptr);
    s_Hooks.heapResize.store(nullptr);
    s_Hooks.fileIo.store(nullptr);
    s_Hooks.threadStart.store(nullptr);
    s_Hooks.threadEnd.store(nullptr);
    if (shutdown != nullptr)
        shutdown(profiler);
}
} // namespace natrun

using natrun::s_Hooks;

extern "C" {
void natrun_profiler_install(NatrunProfiler* profiler, NatrunProfileShutdownCallback shutdown)
{
    s_Hooks.profiler.store(profiler);
    s_Hooks.shutdown.store(shutdown);
}

void natrun_profiler_set_events(int events)
{
    s_Hooks.events.store(events);
}

void natrun_profiler_install_enter_leave(NatrunProfileMethodCallback enter, NatrunProfileMethodCallback leave)
{
    s_Hooks.enter.store(enter);
    s_Hooks.leave.store(leave);
}

void natrun_profiler_install_allocation(NatrunProfileAllocationCallback callback)
{
    s_Hooks.allocation.store(callback);
}

void natrun_profiler_install_gc(NatrunProfileCollectionCallback collection, NatrunProfileHeapResizeCallback heapResize)
{
    s_Hooks.collection.store(collection);
    s_Hooks.heapResize.store(heapResize);
}

// The runtime reads no files on the host's behalf, so the file-I/O hook is stored but never called.
void natrun_profiler_install_fileio(NatrunProfileFileIoCallback callback)
{
    s_Hooks.fileIo.store(callback);
}

void natrun_profiler_install_thread(NatrunProfileThreadCallback start, NatrunProfileThreadCallback end)
{
    s_Hooks.threadStart.store(start);
    s_Hooks.threadEnd.store(end);
}
}
