#pragma once
// A semaphore whose count of pending signals never passes a maximum.
#include <atomic>
#include <cstdint>

#include "External/platkit/Platkit_Semaphore.h"

class CappedSemaphore
{
public:
    explicit CappedSemaphore(int maxCount);
    ~CappedSemaphore();
    CappedSemaphore(const CappedSemaphore&) = delete;
    CappedSemaphore& operator=(const CappedSemaphore&) = delete;

    // Releases up to `count` signals (taken as an unsigned 16-bit value) without passing the
    // maximum; returns how many were released.
    int Signal(int count = 1);
    // Blocks until signalled.
    void WaitForSignal();
    // The same for at most `timeoutMs`; false when the time passed first.
    bool WaitForSignal(int timeoutMs);

private:
    OxlenClassic::Platkit_SystemSemaphore_Handle m_Handle;
    std::atomic<int32_t> m_Count;
    const int32_t m_MaxCount;
};
