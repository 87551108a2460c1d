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
    int32_t previous = m_Count.load();
    int32_t released;
    do
    {
        if (previous >= m_MaxCount)
            return 0;
        released = std::min(wanted, m_MaxCount - previous);
    } while (!m_Count.compare_exchange_weak(previous, previous + released));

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
