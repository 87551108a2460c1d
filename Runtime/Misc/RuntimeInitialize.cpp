#include "Runtime/Misc/RuntimeInitialize.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/CleanLogHandlers.h"
#include "Runtime/Threads/CurrentThread.h"

bool g_RuntimeInitialized = false;

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    CurrentThread::SetMainThread();
    g_RuntimeInitialized = true;
    // The real allocators are built now that the boot options are known.
    MemoryManager::StaticInitialize();
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    MemoryManager::PrintDetailedMemoryStatistics();
    ReleaseLogHandlers();
    MemoryManager::StaticDestroy();
}
