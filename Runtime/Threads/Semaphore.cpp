#include "Runtime/Threads/Semaphore.h"

#include <algorithm>

#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/SemaphoreMarker.h"

using namespace OxlenClassic;

namespace
{
// Without waiters the count saturates: from here it drops back to kSaturatedCount.
constexpr int32_t kSaturationThreshold = 131071;
constexpr int32_t kSaturatedCount = 65535;
} // namespace

Semaphore::Semaphore() : m_Count(0)
{
    m_Handle = Platkit_SystemSemaphore_CreateInplace(m_Storage);
}

Semaphore::~Semaphore()
{
    Platkit_SystemSemaphore_FreeInplace(m_Handle);
}

void Semaphore::Signal(int count)
{
    const int32_t signals = static_cast<uint16_t>(count);
    const int32_t previous = m_Count.fetch_add(signals);
    if (previous < 0)
    {
        Platkit_SystemSemaphore_Release(m_Handle, static_cast<uint32_t>(std::min(signals, -previous)));
        return;
    }
    if (previous >= kSaturationThreshold)
    {
        int32_t current = m_Count.load();
        while (current >= kSaturationThreshold && !m_Count.compare_exchange_weak(current, kSaturatedCount))
        {
        }
    }
}

bool Semaphore::WaitForSignal(int timeoutMs)
{
    ProfilerMarkerScope sample(gSemaphoreWaitForSignalMarker);
    if (m_Count.fetch_sub(1) > 0)
        return true;
    if (timeoutMs < 0)
    {
        Platkit_SystemSemaphore_Acquire(m_Handle);
        return true;
    }
    if (Platkit_SystemSemaphore_TryTimedAcquire(m_Handle, static_cast<uint32_t>(timeoutMs)))
        return true;
    return WithdrawTimedOutWaiter(m_Count, m_Handle);
}

void Semaphore::WaitForSignalUnprofiled()
{
    if (m_Count.fetch_sub(1) > 0)
        return;
    Platkit_SystemSemaphore_Acquire(m_Handle);
}

bool WithdrawTimedOutWaiter(std::atomic<int32_t>& count, OxlenClassic::Platkit_SystemSemaphore_Handle handle)
{
    for (;;)
    {
        int32_t current = count.load();
        while (current < 0)
        {
            if (count.compare_exchange_weak(current, current + 1))
                return false;
        }
        CurrentThread::Yield();
        if (Platkit_SystemSemaphore_TryAcquire(handle))
            return true;
    }
}
