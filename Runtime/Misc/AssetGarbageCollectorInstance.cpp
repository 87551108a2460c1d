#include "Runtime/Misc/AssetGarbageCollectorInstance.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Misc/AGCThreadPool.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint32_t kAGCAllocatorPoolSize = 0x200000;

AssetGarbageCollectorInstance* gAssetGarbageCollector = nullptr;

void DestroyAssetGarbageCollector(void*)
{
    if (gAssetGarbageCollector != nullptr)
        OXLEN_DELETE(gAssetGarbageCollector, kMemUtility);
    gAssetGarbageCollector = nullptr;
}

// Made at its first use, so that an engine that never collects runs no helper threads; destroyed
// at shutdown.
RegisterRuntimeInitializeAndCleanup s_AssetGarbageCollectorLifetime(nullptr, &DestroyAssetGarbageCollector);
} // namespace

int CalculateAssetGarbageCollectorHelperCount(int processorCount)
{
    return (processorCount > 2 ? processorCount : 2) - 1;
}

AssetGarbageCollectorInstance& GetAssetGarbageCollector()
{
    if (gAssetGarbageCollector == nullptr)
    {
        gAssetGarbageCollector = OXLEN_NEW(AssetGarbageCollectorInstance, kMemUtility)();
        s_AssetGarbageCollectorLifetime.MarkInitialized();
    }
    return *gAssetGarbageCollector;
}

AssetGarbageCollectorInstance::AssetGarbageCollectorInstance() : m_Exclusions(kMemUtility)
{
    MemoryManager& memory = *MemoryManager::InitializeMemoryLazily();
    m_Allocator = OXLEN_NEW(DynamicHeapAllocator, kMemUtility)(kAGCAllocatorPoolSize, true, nullptr,
                                                               &memory.GetVirtualAllocator(), "AGC Allocator");
    m_ThreadPool = OXLEN_NEW(AGCThreadPool,
                             kMemUtility)(CalculateAssetGarbageCollectorHelperCount(systeminfo::GetProcessorCount()));
    GetGCSharedAssetsMarkCallbackArray().Register(nullptr, &AssetGarbageCollectorInstance::RegisterGCExcludes, this);
}

AssetGarbageCollectorInstance::~AssetGarbageCollectorInstance()
{
    GetGCSharedAssetsMarkCallbackArray().Unregister(&AssetGarbageCollectorInstance::RegisterGCExcludes, this);
    OXLEN_DELETE(m_Allocator, kMemUtility);
    OXLEN_DELETE(m_ThreadPool, kMemUtility);
}

BaseAllocator& AssetGarbageCollectorInstance::GetAllocator()
{
    return *m_Allocator;
}

void AssetGarbageCollectorInstance::AddExclusion(int32_t instanceID)
{
    Mutex::AutoLock lock(m_ExclusionMutex);
    m_Exclusions.insert(instanceID);
}

void AssetGarbageCollectorInstance::RemoveExclusion(int32_t instanceID)
{
    Mutex::AutoLock lock(m_ExclusionMutex);
    m_Exclusions.erase(instanceID);
}

void AssetGarbageCollectorInstance::RegisterGCExcludes(const void* instance, dynamic_array<int32_t, 0>& instanceIDs)
{
    AssetGarbageCollectorInstance& self = *static_cast<AssetGarbageCollectorInstance*>(const_cast<void*>(instance));
    Mutex::AutoLock lock(self.m_ExclusionMutex);
    for (int32_t instanceID : self.m_Exclusions)
        instanceIDs.push_back(instanceID);
}

void AddGarbageCollectSharedAssetsExclusion(int32_t instanceID)
{
    GetAssetGarbageCollector().AddExclusion(instanceID);
}

void RemoveGarbageCollectSharedAssetsExclusion(int32_t instanceID)
{
    GetAssetGarbageCollector().RemoveExclusion(instanceID);
}
