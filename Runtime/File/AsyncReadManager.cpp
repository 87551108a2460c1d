#include "Runtime/File/AsyncReadManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"

AsyncReadManagerThreaded* gAsyncReadManager = nullptr;

void InitializeAsyncReadManager()
{
    if (gAsyncReadManager != nullptr)
        return;
    gAsyncReadManager =
        OXLEN_NEW_AUTOLABEL(AsyncReadManagerThreaded, kMemFile, "Managers", "AsyncReadManager", kMemFile);
    gAsyncReadManager->LaunchThread();
}

void CleanupAsyncReadManager()
{
    OXLEN_DELETE(gAsyncReadManager, kMemFile);
}

void AsyncReadRequest(AsyncReadCommand* command)
{
    gAsyncReadManager->Request(command);
}

void SyncReadRequest(AsyncReadCommand* command)
{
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
