#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace
{
using std::chrono::seconds;

bool TryReadLockOnOtherThread(ReadWriteSpinLock& lock)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = lock.TryReadLock();
            if (taken)
                lock.ReadUnlock();
        });
    other.join();
    return taken;
}

TEST(ReadWriteSpinLock, TryReadLockFailsOnlyWhileAWriterHoldsTheLock)
{
    ReadWriteSpinLock lock;
    lock.WriteLock();
    EXPECT_FALSE(TryReadLockOnOtherThread(lock));
    lock.WriteUnlock();
    EXPECT_TRUE(TryReadLockOnOtherThread(lock));

    lock.ReadLock();
    EXPECT_TRUE(TryReadLockOnOtherThread(lock)) << "readers share the lock";
    lock.ReadUnlock();
}

TEST(ReadWriteSpinLock, ReadersAndWritersExcludeEachOther)
{
    constexpr int kReaders = 3;
    constexpr int kWriters = 2;
    constexpr int kIterations = 20000;
    RunWithDeadline(seconds(60),
                    []
                    {
                        ReadWriteSpinLock lock;
                        int64_t first = 0;
                        int64_t second = 0;
                        std::atomic<int> writersInside{0};
                        std::atomic<int> faults{0};
                        std::atomic<int> failedTries{0};
                        std::vector<std::thread> threads;
                        for (int w = 0; w < kWriters; ++w)
                        {
                            threads.emplace_back(
                                [&]
                                {
                                    for (int i = 0; i < kIterations; ++i)
                                    {
                                        AutoWriteLockT<ReadWriteSpinLock> scope(lock);
                                        if (writersInside.fetch_add(1) != 0)
                                            faults.fetch_add(1);
                                        first = first + 1;
                                        second = second + 1;
                                        writersInside.fetch_sub(1);
                                    }
                                });
                        }
                        for (int r = 0; r < kReaders; ++r)
                        {
                            threads.emplace_back(
                                [&, r]
                                {
                                    for (int i = 0; i < kIterations; ++i)
                                    {
                                        // One reader only tries, so that TryReadLock meets contention too.
                                        if (r == 0)
                                        {
                                            if (!lock.TryReadLock())
                                            {
                                                failedTries.fetch_add(1);
                                                continue;
                                            }
                                        }
                                        else
                                        {
                                            lock.ReadLock();
                                        }
                                        if (writersInside.load() != 0 || first != second)
                                            faults.fetch_add(1);
                                        lock.ReadUnlock();
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();
                        EXPECT_EQ(faults.load(), 0);
                        EXPECT_EQ(first, int64_t{kWriters} * kIterations);
                        EXPECT_TRUE(lock.TryReadLock()) << "the lock ended free";
                        lock.ReadUnlock();
                    });
}

TEST(ReadWriteSpinLock, ReadScopeHoldsOffWriters)
{
    ReadWriteSpinLock lock;
    std::atomic<bool> writerIn{false};
    RunWithDeadline(seconds(10),
                    [&]
                    {
                        std::thread writer;
                        {
                            AutoReadLockT<ReadWriteSpinLock> scope(lock);
                            writer = std::thread(
                                [&]
                                {
                                    AutoWriteLockT<ReadWriteSpinLock> write(lock);
                                    writerIn.store(true);
                                });
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            EXPECT_FALSE(writerIn.load());
                        }
                        writer.join();
                        EXPECT_TRUE(writerIn.load());
                    });
}
} // namespace
