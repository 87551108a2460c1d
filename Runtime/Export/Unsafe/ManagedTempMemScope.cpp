#include "Runtime/Export/Unsafe/ManagedTempMemScope.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ThreadSpecificValue<ManagedTempMemScope*> gCurrentManagedTempMem;
ManagedTempMemScope* gMainThreadFallback = nullptr;

RegisterRuntimeInitializeAndCleanup s_MainThreadFallbackRecord(ManagedTempMemScope::CreateMainThreadFallback,
                                                               ManagedTempMemScope::DestroyMainThreadFallback, 1001);
} // namespace

void ManagedTempMemScope::CreateMainThreadFallback(void*)
{
    gMainThreadFallback = OXLEN_NEW(ManagedTempMemScope, kMemUtility)(false);
    // The fallback is no scope of its own: allocations outside scopes reach it explicitly.
    gCurrentManagedTempMem = nullptr;
}

void ManagedTempMemScope::DestroyMainThreadFallback(void*)
{
    // Closing it makes its predecessor (none) current again.
    OXLEN_DELETE(gMainThreadFallback, kMemUtility);
    gMainThreadFallback = nullptr;
    gCurrentManagedTempMem = nullptr;
}

ManagedTempMemScope::ManagedTempMemScope(bool flushMainThreadFallback)
{
    // The fallback shares the main thread's allocator: emptying it while an outer scope is open would
    // hand that scope's live memory out again.
    if (flushMainThreadFallback && gMainThreadFallback != nullptr && gCurrentManagedTempMem == nullptr &&
        CurrentThread::IsMainThread())
        gMainThreadFallback->m_Allocator->Rewind(BlockDoublingLinearAllocator::RewindPoint{});
    m_Allocator = &BlockDoublingLinearAllocator::GetOrCreate();
    m_Allocator->GetRewindPoint(m_RewindPoint);
    m_Previous = gCurrentManagedTempMem;
    gCurrentManagedTempMem = this;
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    m_Allocator->Rewind(m_RewindPoint);
    gCurrentManagedTempMem = m_Previous;
}

void* ManagedTempMemScope::Allocate(size_t size, size_t alignment)
{
    ManagedTempMemScope* scope = gCurrentManagedTempMem;
    if (scope == nullptr && CurrentThread::IsMainThread())
        scope = gMainThreadFallback;
    return scope != nullptr ? scope->m_Allocator->Allocate(size, alignment) : nullptr;
}

ManagedTempMemScope* ManagedTempMemScope::GetMainThreadFallback()
{
    return gMainThreadFallback;
}

ManagedTempMemScope* ManagedTempMemScope::GetCurrent()
{
    return gCurrentManagedTempMem;
}
