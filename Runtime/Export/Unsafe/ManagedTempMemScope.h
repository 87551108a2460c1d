#pragma once
// The temporary native memory that script code asks for (allocator kind Temp): a per-thread scope
// over the thread's block-doubling allocator; everything allocated while the scope is the thread's
// innermost one is released when it closes. Scopes nest strictly. The main thread has a fallback
// scope for allocations made outside any scope, emptied whenever a flushing scope opens.
#include <cstddef>

#include "Runtime/Allocator/BlockDoublingLinearAllocator.h"

class ManagedTempMemScope
{
public:
    // flushMainThreadFallback: first release everything allocated through the fallback scope.
    explicit ManagedTempMemScope(bool flushMainThreadFallback);
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

    // From the calling thread's current scope; outside any scope the main thread uses the fallback
    // and any other thread gets null.
    [[nodiscard]] static void* Allocate(size_t size, size_t alignment);

    BlockDoublingLinearAllocator& GetAllocator() const { return *m_Allocator; }
    // Null outside engine start and shutdown.
    static ManagedTempMemScope* GetMainThreadFallback();
    // The calling thread's innermost scope, or null.
    static ManagedTempMemScope* GetCurrent();

    // The start-up and shutdown work of the fallback (runtime initialise/clean-up record, order 1001),
    // on the main thread.
    static void CreateMainThreadFallback(void*);
    static void DestroyMainThreadFallback(void*);

private:
    ManagedTempMemScope* m_Previous;
    BlockDoublingLinearAllocator* m_Allocator;
    BlockDoublingLinearAllocator::RewindPoint m_RewindPoint;
};
