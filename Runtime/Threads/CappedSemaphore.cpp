#include "Runtime/Threads/CappedSemaphore.h"

#include <algorithm>

#include "Runtime/Threads/SemaphoreMarker.h"

using namespace OxlenClassic;

CappedSemaphore::CappedSemaphore(int maxCount)
    : m_Handle(Platkit_SystemSemaphore_Create()), m_Count(0), m_MaxCount(maxCount)
{
}

CappedSemaphore::~CappedSemaphore()
{
    Platkit_SystemSemaphore_Free(m_Handle);
}

int CappedSemaphore::Signal(int count)
{
    const int32_t wanted = static_cast<uint16_t>(count);
    // A signal that the cap absorbs is still a read-modify-write (of the same value): the waiter
    // that takes the pending signal must also see what the caller wrote before this one. A plain
    // load here could be ordered before the caller's earlier stores, and both sides of a
    // producer/consumer pair could then sleep with work waiting.
    int32_t previous = m_Count.load(std::memory_order_relaxed);
    int32_t released;
    do
    {
        released = std::max(0, std::min(wanted, m_MaxCount - previous));
    } while (!m_Count.compare_exchange_weak(previous, previous + released));
    if (released == 0)
        return 0;

    if (previous < 0)
        Platkit_SystemSemaphore_Release(m_Handle, static_cast<uint32_t>(std::min(released, -previous)));
    return released;
}

void CappedSemaphore::WaitForSignal()
{
    ProfilerMarkerScope sample(gSemaphoreWaitForSignalMarker);
    if (m_Count.fetch_sub(1) < 1)
        Platkit_SystemSemaphore_Acquire(m_Handle);
}

bool CappedSemaphore::WaitForSignal(int timeoutMs)
{
    ProfilerMarkerScope sample(gSemaphoreWaitForSignalMarker);
    if (m_Count.fetch_sub(1) >= 1)
        return true;
    if (Platkit_SystemSemaphore_TryTimedAcquire(m_Handle, static_cast<uint32_t>(std::max(timeoutMs, 0))))
        return true;
    return WithdrawTimedOutWaiter(m_Count, m_Handle);
}
