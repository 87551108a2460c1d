#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
constexpr int kFieldBits = 21;
constexpr int kWaitingReadersShift = 21;
constexpr int kWritersShift = 42;

constexpr uint64_t kOneReader = 1;
constexpr uint64_t kOneWaitingReader = 1ull << kWaitingReadersShift;
constexpr uint64_t kOneWriter = 1ull << kWritersShift;
constexpr uint64_t kReaderFieldsMask = kOneWriter - 1;

// The fields are read as signed numbers, each sign-extended from its top bit.
int64_t Readers(uint64_t state)
{
    return static_cast<int64_t>(state << (64 - kFieldBits)) >> (64 - kFieldBits);
}

int64_t WaitingReaders(uint64_t state)
{
    return static_cast<int64_t>(state << (64 - kWaitingReadersShift - kFieldBits)) >> (64 - kFieldBits);
}

int64_t Writers(uint64_t state)
{
    return static_cast<int64_t>(state) >> kWritersShift;
}
} // namespace

void ReadWriteLock::Wait(Semaphore& semaphore)
{
    if (m_ProfiledWaits)
        semaphore.WaitForSignal();
    else
        semaphore.WaitForSignalUnprofiled();
}

void ReadWriteLock::ReadLock()
{
    uint64_t state = m_State.load();
    uint64_t next;
    do
    {
        next = state + (Writers(state) == 0 ? kOneReader : kOneWaitingReader);
    } while (!m_State.compare_exchange_weak(state, next));

    // A writer holds or waits for the lock: it admits this reader when it leaves.
    if (Writers(state) != 0)
        Wait(m_ReaderSemaphore);
}

void ReadWriteLock::ReadUnlock()
{
    const uint64_t previous = m_State.fetch_sub(kOneReader);
    if (Readers(previous) == 1 && Writers(previous) > 0)
        m_WriterSemaphore.Signal(1);
}

void ReadWriteLock::WriteLock()
{
    const uint64_t previous = m_State.fetch_add(kOneWriter);
    if (Readers(previous) > 0 || Writers(previous) > 0)
        Wait(m_WriterSemaphore);
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t state = m_State.load();
    uint64_t next;
    do
    {
        next = state - kOneWriter;
        const int64_t waitingReaders = WaitingReaders(state);
        if (waitingReaders > 0)
            next = (next & ~kReaderFieldsMask) | static_cast<uint64_t>(waitingReaders);
    } while (!m_State.compare_exchange_weak(state, next));

    const int64_t admittedReaders = Readers(next);
    if (admittedReaders > 0)
    {
        for (int64_t i = 0; i < admittedReaders; ++i)
            m_ReaderSemaphore.Signal(1);
    }
    else if (Writers(next) > 0)
    {
        m_WriterSemaphore.Signal(1);
    }
}
