#include "Runtime/Threads/SimpleLock.h"

void SimpleLock::Lock()
{
    if (m_Count.fetch_add(1) > 0)
        m_Semaphore.WaitForSignal();
}

void SimpleLock::Unlock()
{
    if (m_Count.fetch_sub(1) > 1)
        m_Semaphore.Signal(1);
}
