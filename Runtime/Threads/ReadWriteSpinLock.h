#pragma once
// A spinning reader/writer lock in one 64-bit word; it never sleeps and yields the thread
// every 100 failed attempts. Not recursive; a reader must not ask for the write side.
#include <atomic>
#include <cstdint>

#include "Runtime/Threads/AutoReadWriteLockT.h"

class ReadWriteSpinLock
{
public:
    ReadWriteSpinLock() = default;
    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

    void ReadLock();
    // At most six attempts; fails at once while a writer holds the lock.
    bool TryReadLock();
    void ReadUnlock();
    void WriteLock();
    // One attempt: false while anyone holds the lock.
    bool TryWriteLock()
    {
        uint64_t expected = 0;
        return m_State.compare_exchange_strong(expected, kWriter, std::memory_order_acquire);
    }
    void WriteUnlock();

private:
    // 0 free, n > 0 held by n readers, kWriter held by a writer.
    static constexpr uint64_t kWriter = 0xFFFFFFF1u;

    std::atomic<uint64_t> m_State{0};
};
