#pragma once
// The resources interface's loading machinery: asynchronous resource loads and the unloading of
// unused assets become operations of the preload manager. Installed at engine start, removed at
// shutdown. Main thread.
class UnloadUnusedAssetsOperation;

// Queued; the caller owns the returned reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool scanManagedReferences,
                                                               bool keepNonPersistentObjects);

void InstallPreloadResourceOperations();
void RemovePreloadResourceOperations();
