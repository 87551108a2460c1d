#include "Runtime/Misc/RuntimeInitialize.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/CleanLogHandlers.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/FileCounters.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

bool g_RuntimeInitialized = false;

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    CurrentThread::SetMainThread();
    g_RuntimeInitialized = true;
    // The real allocators are built now that the boot options are known.
    MemoryManager::StaticInitialize();
    // Before any file access, which the start-up work of engine globals may do.
    FileSystem::Start();
    // The registered start-up work of engine globals needs the allocators.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // Internal calls are safe from this thread only.
    ThreadAndSerializationSafeCheck::InitFromMainThread();
    // The file counters live in the profiler, which the start-up work has just created.
    FileSystem::InitializeCounters();
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    // Before the profiler goes with the globals: the file counters live in it.
    FileCounters::Cleanup();
    // Globals are torn down while the allocators they used still exist.
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    // After the globals: the profiler writes its capture file until its own clean-up.
    FileSystem::Shutdown();
    PlayerLoopCleanup();
    if (MemoryManager* manager = GetMemoryManagerPtr())
        manager->FrameMaintenance(true);
    MemoryManager::PrintDetailedMemoryStatistics();
    // The main thread's temporary stack is the manager's own record, not a leak: release it before
    // the report. Later temporary requests of this thread are served by the fallback label.
    if (MemoryManager* manager = GetMemoryManagerPtr())
        manager->ThreadCleanup();
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler != nullptr)
    {
        profiler->ShrinkMemoryUsage();
        profiler->ReportAllocatedMemory();
    }
    ReleaseLogHandlers();
    if (profiler != nullptr)
        profiler->ShrinkMemoryUsage();
    MemoryManager::StaticDestroy();
}
