#pragma once
// The engine's one asynchronous read manager: created during engine start-up, its cached files
// force-closed by engine clean-up, destroyed by player clean-up. Between the two, requests may come
// from any thread.
#include "Runtime/Core/Containers/String.h"

class AsyncReadManagerThreaded;
struct AsyncReadCommand;

// Null outside the span between InitializeAsyncReadManager and CleanupAsyncReadManager.
extern AsyncReadManagerThreaded* gAsyncReadManager;

// Main thread; creates the manager with its read metrics and starts its thread unless it exists.
void InitializeAsyncReadManager();
// Main thread; performs what is still queued, then stops and destroys the manager and its metrics.
void CleanupAsyncReadManager();

void AsyncReadRequest(AsyncReadCommand* command);
void SyncReadRequest(AsyncReadCommand* command);
// Nothing to do without a manager.
void AsyncReadForceCloseFile(const core::string& path);
void AsyncReadForceCloseAllFiles();
