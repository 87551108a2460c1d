#include "Runtime/Threads/ReadWriteSpinLock.h"

#include "Runtime/Threads/CurrentThread.h"

namespace
{
constexpr int kFailuresBeforeYield = 100;

// One processor pause per failed attempt; every 100th failure yields the thread instead.
void BackOff(int& failures)
{
    if (++failures == kFailuresBeforeYield)
    {
        failures = 0;
        CurrentThread::Yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
} // namespace

void ReadWriteSpinLock::WriteLock()
{
    int failures = 0;
    uint64_t expected = 0;
    while (!m_State.compare_exchange_strong(expected, kWriter))
    {
        expected = 0;
        BackOff(failures);
    }
}

void ReadWriteSpinLock::WriteUnlock()
{
    m_State.store(0, std::memory_order_release);
}

void ReadWriteSpinLock::ReadLock()
{
    int failures = 0;
    uint64_t expected = 0;
    while (!m_State.compare_exchange_strong(expected, expected + 1))
    {
        if (expected == kWriter)
        {
            BackOff(failures);
            expected = 0;
        }
    }
}

bool ReadWriteSpinLock::TryReadLock()
{
    constexpr int kAttempts = 6;
    uint64_t expected = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        if (m_State.compare_exchange_strong(expected, expected + 1))
            return true;
        if (expected == kWriter)
            return false;
    }
    return false;
}

void ReadWriteSpinLock::ReadUnlock()
{
    m_State.fetch_sub(1);
}
