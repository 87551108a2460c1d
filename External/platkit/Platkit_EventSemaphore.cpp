#include <cstdint>

#include "External/platkit/Platkit_Semaphore.h"

namespace OxlenClassic
{
namespace
{
constexpr uint64_t kSetBit = 1ull << 31;
constexpr uint64_t kResetInProgressBit = 1ull << 30;
constexpr uint64_t kWaiterMask = kResetInProgressBit - 1;
constexpr uint64_t kResetWaiterUnit = 1ull << 32;
constexpr uint64_t kLowerHalfMask = 0xFFFFFFFFull;

uint32_t Waiters(uint64_t state)
{
    return static_cast<uint32_t>(state & kWaiterMask);
}

uint32_t ResetWaiters(uint64_t state)
{
    return static_cast<uint32_t>(state >> 32);
}

// A thread that arrived during a reset in progress waits for the last woken waiter to leave.
// Returns false when the timeout passed first.
bool WaitForResetToFinish(Platkit_EventSemaphore* event, uint64_t& state, uint32_t timeoutInMilliseconds)
{
    if (!event->state.compare_exchange_strong(state, state + kResetWaiterUnit))
        return true;
    if (Platkit_SystemSemaphore_TryTimedAcquire(event->resetSemaphore, timeoutInMilliseconds))
    {
        state = event->state.load();
        return true;
    }

    // Uncount this thread. When the count is gone, the finishing waiter has already released
    // the reset semaphore for it: take that signal so that it does not wake a later thread.
    state = event->state.load();
    while (ResetWaiters(state) > 0)
    {
        if (event->state.compare_exchange_weak(state, state - kResetWaiterUnit))
            return false;
    }
    Platkit_SystemSemaphore_Acquire(event->resetSemaphore);
    return false;
}

// Takes one unit out of the waiter count and returns the state before. The last unit of a
// wake-up must then call EndResetInProgress.
uint64_t LeaveWaiters(Platkit_EventSemaphore* event)
{
    return event->state.fetch_sub(1);
}

bool IsLastOfWakeUp(uint64_t previous)
{
    return Waiters(previous) == 1 && (previous & kResetInProgressBit) != 0;
}

// Clears the reset in progress and lets the threads that waited for it look at the event again.
void EndResetInProgress(Platkit_EventSemaphore* event)
{
    uint64_t state = event->state.load();
    while (!event->state.compare_exchange_weak(state, state & kLowerHalfMask & ~kResetInProgressBit))
    {
    }
    if (ResetWaiters(state) > 0)
        Platkit_SystemSemaphore_Release(event->resetSemaphore, ResetWaiters(state));
}

bool TryTimedAcquireNonSet(Platkit_EventSemaphore* event, uint64_t state, uint32_t timeoutInMilliseconds)
{
    for (;;)
    {
        if ((state & kSetBit) != 0)
            return true;
        if ((state & kResetInProgressBit) != 0)
        {
            if (!WaitForResetToFinish(event, state, timeoutInMilliseconds))
                return (event->state.load() & kSetBit) != 0;
            continue;
        }
        if (event->state.compare_exchange_weak(state, state + 1))
            break;
    }

    const bool signalled = Platkit_SystemSemaphore_TryTimedAcquire(event->wakeSemaphore, timeoutInMilliseconds);
    if (!signalled)
    {
        // Still counted, so the wake-up cannot end under this thread. Once a setter has counted
        // this waiter (reset in progress), it sends it a signal: take it before leaving, or a
        // waiter of a later wake-up could take it and leave this thread waiting for nothing.
        state = event->state.load();
        for (;;)
        {
            if ((state & kResetInProgressBit) != 0)
            {
                Platkit_SystemSemaphore_Acquire(event->wakeSemaphore);
                break;
            }
            if (event->state.compare_exchange_weak(state, state - 1))
                return false;
        }
    }

    if (IsLastOfWakeUp(LeaveWaiters(event)))
        EndResetInProgress(event);
    return signalled;
}
} // namespace

void Platkit_EventSemaphore_Create(Platkit_EventSemaphore* event)
{
    event->state.store(0);
    event->wakeSemaphore = Platkit_SystemSemaphore_CreateInplace(event->wakeSemaphoreStorage);
    event->resetSemaphore = Platkit_SystemSemaphore_CreateInplace(event->resetSemaphoreStorage);
}

void Platkit_EventSemaphore_Free(Platkit_EventSemaphore* event)
{
    Platkit_SystemSemaphore_FreeInplace(event->wakeSemaphore);
    Platkit_SystemSemaphore_FreeInplace(event->resetSemaphore);
}

void Platkit_EventSemaphore_Set(Platkit_EventSemaphore* event)
{
    // Waiters counted during a reset in progress were already sent their signals by an earlier Set.
    uint64_t previous = event->state.load();
    uint64_t next;
    bool wakeUp;
    do
    {
        wakeUp = Waiters(previous) > 0 && (previous & kResetInProgressBit) == 0;
        // A wake-up also counts the setter itself until its signals are sent, so that it cannot
        // end (and let new waiters in) while a signal is still on its way.
        next = wakeUp ? (previous | kSetBit | kResetInProgressBit) + 1 : previous | kSetBit;
    } while (!event->state.compare_exchange_weak(previous, next));

    if (!wakeUp)
        return;
    Platkit_SystemSemaphore_Release(event->wakeSemaphore, Waiters(previous));
    if (IsLastOfWakeUp(LeaveWaiters(event)))
        EndResetInProgress(event);
}

void Platkit_EventSemaphore_Reset(Platkit_EventSemaphore* event)
{
    event->state.fetch_and(~kSetBit);
}

bool Platkit_EventSemaphore_TryTimedAcquire(Platkit_EventSemaphore* event, uint32_t timeoutInMilliseconds)
{
    const uint64_t state = event->state.load();
    if ((state & kSetBit) != 0)
        return true;
    return TryTimedAcquireNonSet(event, state, timeoutInMilliseconds);
}
} // namespace OxlenClassic
