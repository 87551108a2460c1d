#include "Runtime/Allocator/AllocatorThreadState.h"

#include <new>

#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

constinit thread_local AllocatorThreadState* AllocatorThreadState::t_State __attribute__((tls_model("initial-exec"))) =
    nullptr;
std::atomic<AllocatorThreadState*> AllocatorThreadState::s_First{nullptr};

// Hands the thread's record back when the thread ends (its thread-local objects are destroyed).
class AllocatorThreadStateOwner
{
public:
    void Arm() {}
    ~AllocatorThreadStateOwner() { AllocatorThreadState::Release(); }
};

namespace
{
thread_local AllocatorThreadStateOwner t_Owner;
} // namespace

AllocatorThreadState* AllocatorThreadState::Acquire()
{
    if (t_State == kReleased)
        return nullptr;

    AllocatorThreadState* state = nullptr;
    for (AllocatorThreadState* record = First(); record != nullptr; record = record->m_Next)
    {
        bool inUse = false;
        if (record->m_InUse.compare_exchange_strong(inUse, true, std::memory_order_acquire))
        {
            state = record;
            break;
        }
    }
    if (state == nullptr)
    {
        // Outside every allocator: the records are the allocators' own bookkeeping.
        void* memory = MemoryManager::LowLevelAllocate(sizeof(AllocatorThreadState), alignof(AllocatorThreadState));
        if (memory == nullptr)
            return nullptr;
        state = new (memory) AllocatorThreadState();
        state->m_InUse.store(true, std::memory_order_relaxed);
        AllocatorThreadState* first = s_First.load(std::memory_order_relaxed);
        do
        {
            state->m_Next = first;
        } while (!s_First.compare_exchange_weak(first, state, std::memory_order_release, std::memory_order_relaxed));
    }
    t_State = state;
    t_Owner.Arm(); // registers the hand-back at thread exit
    return state;
}

void AllocatorThreadState::Release()
{
    AllocatorThreadState* state = t_State;
    if (state <= kReleased)
    {
        t_State = kReleased;
        return;
    }
    BucketAllocator::FlushThreadCaches(*state);
    // From here on this thread's operations take the shared paths.
    t_State = kReleased;
    state->m_InUse.store(false, std::memory_order_release);
}
