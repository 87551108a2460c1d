#include "Runtime/File/AsyncReadManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"

AsyncReadManagerThreaded* gAsyncReadManager = nullptr;

void InitializeAsyncReadManager()
{
    if (gAsyncReadManager != nullptr)
        return;
    InitializeAsyncReadManagerMetrics();
    gAsyncReadManager =
        OXLEN_NEW_AUTOLABEL(AsyncReadManagerThreaded, kMemFile, "Managers", "AsyncReadManager", kMemFile);
    gAsyncReadManager->InitializeMetrics(*GetAsyncReadManagerMetrics());
    gAsyncReadManager->LaunchThread();
}

// The metrics go last: the manager's thread still reports the commands it performs while it stops.
void CleanupAsyncReadManager()
{
    OXLEN_DELETE(gAsyncReadManager, kMemFile);
    ShutdownAsyncReadManagerMetrics();
}

void AsyncReadRequest(AsyncReadCommand* command)
{
    gAsyncReadManager->Request(command);
}

void SyncReadRequest(AsyncReadCommand* command)
{
    if (AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics())
        metrics->AddRequest(command, kFileReadTypeSync, 0);
    gAsyncReadManager->SyncRequest(command);
}

void AsyncReadForceCloseFile(const core::string& path)
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->ForceCloseFile(path);
}

void AsyncReadForceCloseAllFiles()
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->ForceCloseAllFiles();
}
