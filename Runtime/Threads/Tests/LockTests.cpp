#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/SimpleLock.h"

namespace
{
using std::chrono::seconds;

// Threads add to a plain counter under the lock; a lost update shows a broken exclusion.
template <typename TLock, typename TAutoLock>
void ExpectMutualExclusion(TLock& lock)
{
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20000;
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        int64_t counter = 0;
                        std::atomic<int> inside{0};
                        std::atomic<bool> overlapped{false};
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kThreads; ++t)
                        {
                            threads.emplace_back(
                                [&]
                                {
                                    for (int i = 0; i < kIncrements; ++i)
                                    {
                                        TAutoLock scope(lock);
                                        if (inside.fetch_add(1) != 0)
                                            overlapped.store(true);
                                        counter = counter + 1;
                                        inside.fetch_sub(1);
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();
                        EXPECT_EQ(counter, int64_t{kThreads} * kIncrements);
                        EXPECT_FALSE(overlapped.load());
                    });
}

TEST(SimpleLock, ExcludesOtherThreads)
{
    SimpleLock lock;
    ExpectMutualExclusion<SimpleLock, SimpleLock::AutoLock>(lock);
}

TEST(Mutex, ExcludesOtherThreads)
{
    Mutex mutex;
    ExpectMutualExclusion<Mutex, Mutex::AutoLock>(mutex);
}

bool TryLockOnOtherThread(Mutex& mutex)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = mutex.TryLock();
            if (taken)
                mutex.Unlock();
        });
    other.join();
    return taken;
}

TEST(Mutex, IsRecursive)
{
    Mutex mutex;
    RunWithDeadline(seconds(10),
                    [&]
                    {
                        mutex.Lock();
                        mutex.Lock();
                        EXPECT_TRUE(mutex.TryLock());
                        mutex.Unlock();
                        mutex.Unlock();
                        EXPECT_FALSE(TryLockOnOtherThread(mutex)) << "still held once";
                        mutex.Unlock();
                    });
    EXPECT_TRUE(TryLockOnOtherThread(mutex));
}

TEST(Mutex, BlockUntilUnlockedWaitsForTheHolder)
{
    RunWithDeadline(seconds(10),
                    []
                    {
                        Mutex mutex;
                        std::atomic<bool> released{false};
                        mutex.Lock();
                        std::thread waiter(
                            [&]
                            {
                                mutex.BlockUntilUnlocked();
                                EXPECT_TRUE(released.load());
                            });
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        released.store(true);
                        mutex.Unlock();
                        waiter.join();
                        EXPECT_TRUE(TryLockOnOtherThread(mutex));
                    });
}

TEST(Mutex, WorksInZeroFilledStaticStorage)
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    memset(storage, 0, sizeof(storage));
    Mutex* mutex = new (storage) Mutex();
    {
        Mutex::AutoLock outer(*mutex);
        Mutex::AutoLock inner(*mutex);
    }
    EXPECT_TRUE(TryLockOnOtherThread(*mutex));
    mutex->~Mutex();
}
} // namespace
