#include "Modules/AssetBundle/AssetBundleLoadingCache.h"

#include "Modules/AssetBundle/AssetBundleLoadingCachePool.h"
#include "Modules/AssetBundle/AssetBundleLoadingCacheRead.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PooledFileCacherManager* s_Pool = nullptr;

PooledFileCacherManager& GetPool()
{
    if (s_Pool == nullptr)
        s_Pool = OXLEN_NEW_AUTOLABEL(PooledFileCacherManager, kMemSerialization, "AssetBundle", "LoadingCache",
                                     kMemSerialization, AssetBundleLoadingCache::kDefaultMaxBlocksPerFile,
                                     AssetBundleLoadingCache::kDefaultBlockCount,
                                     AssetBundleLoadingCache::kDefaultBlockSize);
    return *s_Pool;
}
} // namespace

namespace AssetBundleLoadingCache
{
CacheReaderBase* CreateCacheReader(const MemLabelId& label, int, const core::string& path)
{
    PooledFileCacherManager& pool = GetPool();
    return OXLEN_NEW(PooledFileCacherRead, label)(label, path, pool);
}

int32_t GetBlockSize()
{
    return s_Pool != nullptr ? s_Pool->GetBlockSize() : kDefaultBlockSize;
}

int32_t GetBlockCount()
{
    return s_Pool != nullptr ? s_Pool->GetBlockCount() : kDefaultBlockCount;
}

void SetBlockCount(int32_t count)
{
    PooledFileCacherManager& pool = GetPool();
    if (count == pool.GetBlockCount())
        return;
    // No bundle file reads while its blocks are reallocated.
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        pool.SetBlockCount(count);
        return;
    }
    PersistentManager::AutoLock lock(*manager, PersistentManager::kMutexLock);
    pool.SetBlockCount(count);
}

int32_t GetMaxBlocksPerFile()
{
    return s_Pool != nullptr ? s_Pool->GetMaxBlocksPerFile() : kDefaultMaxBlocksPerFile;
}

void SetMaxBlocksPerFile(int32_t count)
{
    GetPool().SetMaxBlocksPerFile(count);
}

void Shutdown()
{
    if (s_Pool != nullptr)
        OXLEN_DELETE(s_Pool, kMemSerialization);
}
} // namespace AssetBundleLoadingCache
