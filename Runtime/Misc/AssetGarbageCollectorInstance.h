#pragma once
// The asset garbage collector's lasting parts, made at the first collection (or exclusion) and
// destroyed at shutdown:
// the helper threads, the "AGC Allocator" that the managed runtime's liveness buffers grow in (it
// is called directly, never through the memory manager's labels, so a stopped managed world cannot
// block it), and the set of excluded instance ids under its own mutex.
#include <cstdint>

#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Threads/Mutex.h"

class AGCThreadPool;
class BaseAllocator;
class DynamicHeapAllocator;
template <typename T, size_t Align>
class dynamic_array;

class AssetGarbageCollectorInstance
{
public:
    AssetGarbageCollectorInstance();
    ~AssetGarbageCollectorInstance();
    AssetGarbageCollectorInstance(const AssetGarbageCollectorInstance&) = delete;
    AssetGarbageCollectorInstance& operator=(const AssetGarbageCollectorInstance&) = delete;

    AGCThreadPool& GetThreadPool() { return *m_ThreadPool; }
    BaseAllocator& GetAllocator();

    void AddExclusion(int32_t instanceID);
    void RemoveExclusion(int32_t instanceID);
    // A mark callback: appends every excluded id.
    static void RegisterGCExcludes(const void* instance, dynamic_array<int32_t, 0>& instanceIDs);

private:
    AGCThreadPool* m_ThreadPool;
    DynamicHeapAllocator* m_Allocator;
    Mutex m_ExclusionMutex;
    core::hash_set<int32_t> m_Exclusions;
};

// Main thread.
AssetGarbageCollectorInstance& GetAssetGarbageCollector();
