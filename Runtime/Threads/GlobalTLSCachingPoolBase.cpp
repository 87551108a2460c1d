#include "Runtime/Threads/GlobalTLSCachingPoolBase.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
using PoolSet = core::hash_set<GlobalTLSCachingPoolBase*>;

PoolSet* s_Pools = nullptr;
ReadWriteSpinLock s_PoolsLock;

void CreateRegistry(void*)
{
    PoolSet* pools = OXLEN_NEW(PoolSet, kMemPoolAlloc)(kMemHashMap);
    AutoWriteLockT<ReadWriteSpinLock> lock(s_PoolsLock);
    s_Pools = pools;
}

// The thread that shuts the runtime down ends no engine thread: it releases its own caches here.
void DestroyRegistry(void*)
{
    GlobalTLSCachingPoolBase::ThreadCleanup();
    PoolSet* pools;
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(s_PoolsLock);
        pools = s_Pools;
        s_Pools = nullptr;
    }
    OXLEN_DELETE(pools, kMemPoolAlloc);
}

RegisterRuntimeInitializeAndCleanup s_RegistryLifetime(&CreateRegistry, &DestroyRegistry, -100);
} // namespace

void GlobalTLSCachingPoolBase::AddPool(GlobalTLSCachingPoolBase* pool)
{
    AutoWriteLockT<ReadWriteSpinLock> lock(s_PoolsLock);
    if (s_Pools != nullptr)
        s_Pools->insert(pool);
}

void GlobalTLSCachingPoolBase::RemovePool(GlobalTLSCachingPoolBase* pool)
{
    AutoWriteLockT<ReadWriteSpinLock> lock(s_PoolsLock);
    if (s_Pools != nullptr)
        s_Pools->erase(pool);
}

void GlobalTLSCachingPoolBase::ThreadCleanup()
{
    AutoReadLockT<ReadWriteSpinLock> lock(s_PoolsLock);
    if (s_Pools == nullptr)
        return;
    for (GlobalTLSCachingPoolBase* pool : *s_Pools)
        pool->ThreadCleanupImpl();
}
