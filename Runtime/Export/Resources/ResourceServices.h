#pragma once
// What the resources internal calls need from content loading: the resources table (the assets the
// build placed in resource folders, by path), the readability of objects that are not loaded yet
// and dependency preloading; and from the preload manager, the asynchronous load and the unloading
// of unused assets. Each installs its implementation when it starts and removes it when it stops;
// while one is missing the calls that need it raise the InvalidOperationException of
// Scripting::CreateUnavailableOperationException. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

class AsyncOperation;

struct ResourceEntry
{
    core::string path;
    int32_t instanceID = 0;
};

class IResourceManager
{
public:
    virtual ~IResourceManager() = 0;

    // The entries registered under exactly that path, in table order.
    virtual void GetPathRange(const core::string& path, dynamic_array<ResourceEntry>& entries) = 0;
    // Every entry, in table order.
    virtual void GetAll(dynamic_array<ResourceEntry>& entries) = 0;
    // Whether the persistent manager can read the object of a id that is not loaded.
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    virtual void PreloadDependencies(int32_t instanceID) = 0;
};

inline IResourceManager::~IResourceManager() = default;

class IResourceOperations
{
public:
    virtual ~IResourceOperations() = 0;

    // Queued operations; each carries one reference for the caller.
    virtual AsyncOperation* LoadResource(const core::string& path) = 0;
    virtual AsyncOperation* CreateUnloadUnusedAssetsOperation(bool scanManagedReferences,
                                                              bool keepNonPersistentObjects) = 0;
};

inline IResourceOperations::~IResourceOperations() = default;

// Null while content loading is absent.
IResourceManager* GetIResourceManager();
void SetIResourceManager(IResourceManager* manager);
// Null while the preload manager is absent.
IResourceOperations* GetIResourceOperations();
void SetIResourceOperations(IResourceOperations* operations);
