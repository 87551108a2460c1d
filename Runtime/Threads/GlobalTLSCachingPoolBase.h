#pragma once
// The base of pools that cache blocks per thread. Registered pools are told when an engine thread
// ends, so that they release what that thread caches in them.
//
// The registry exists from the runtime initialisation (order -100) to the runtime clean-up;
// registering outside that time does nothing.
class GlobalTLSCachingPoolBase
{
public:
    virtual ~GlobalTLSCachingPoolBase() = default;

    static void AddPool(GlobalTLSCachingPoolBase* pool);
    static void RemovePool(GlobalTLSCachingPoolBase* pool);
    // Every registered pool releases what the calling thread caches in it.
    static void ThreadCleanup();

protected:
    // Releases whatever the calling thread caches in this pool.
    virtual void ThreadCleanupImpl() = 0;
};
