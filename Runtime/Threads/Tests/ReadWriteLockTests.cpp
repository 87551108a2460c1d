#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Timer.h"
#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/ReadWriteLock.h"

struct ReadWriteLockTestAccess
{
    static uint64_t State(const ReadWriteLock& lock) { return lock.m_State.load(); }
};

namespace
{
using std::chrono::seconds;

int64_t Readers(const ReadWriteLock& lock)
{
    return ReadWriteLockTestAccess::State(lock) & ((1u << 21) - 1);
}

int64_t WaitingReaders(const ReadWriteLock& lock)
{
    return (ReadWriteLockTestAccess::State(lock) >> 21) & ((1u << 21) - 1);
}

int64_t Writers(const ReadWriteLock& lock)
{
    return ReadWriteLockTestAccess::State(lock) >> 42;
}

// Polls `condition` for up to 10 seconds.
template <typename TCondition>
bool Eventually(TCondition condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        OxlenClassic::Platkit_Timer_WaitForAtLeast(1);
    }
    return false;
}

// Readers and writers hammer one lock; writers keep two values equal and count themselves in,
// so that a reader seeing a writer (or two writers meeting) shows a broken exclusion.
void ExpectExclusionUnderContention(ReadWriteLock& lock)
{
    constexpr int kReaders = 4;
    constexpr int kWriters = 2;
    constexpr int kIterations = 10000;
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        int64_t first = 0;
                        int64_t second = 0;
                        std::atomic<int> readersInside{0};
                        std::atomic<int> writersInside{0};
                        std::atomic<int> faults{0};
                        std::vector<std::thread> threads;
                        for (int w = 0; w < kWriters; ++w)
                        {
                            threads.emplace_back(
                                [&]
                                {
                                    for (int i = 0; i < kIterations; ++i)
                                    {
                                        AutoWriteLockT<ReadWriteLock> scope(lock);
                                        if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0)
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
                                    std::mt19937 random(7 + r);
                                    for (int i = 0; i < kIterations; ++i)
                                    {
                                        AutoReadLockT<ReadWriteLock> scope(lock);
                                        readersInside.fetch_add(1);
                                        if (writersInside.load() != 0 || first != second)
                                            faults.fetch_add(1);
                                        if (random() % 16 == 0)
                                            std::this_thread::yield();
                                        readersInside.fetch_sub(1);
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();
                        EXPECT_EQ(faults.load(), 0);
                        EXPECT_EQ(first, int64_t{kWriters} * kIterations);
                        EXPECT_EQ(ReadWriteLockTestAccess::State(lock), 0u);
                    });
}

class ReadWriteLockContention : public testing::TestWithParam<bool>
{
};

TEST_P(ReadWriteLockContention, ReadersAndWritersExcludeEachOther)
{
    ReadWriteLock lock(GetParam());
    ExpectExclusionUnderContention(lock);
}

INSTANTIATE_TEST_SUITE_P(ProfiledWaits, ReadWriteLockContention, testing::Bool());

TEST(ReadWriteLock, ReadersShareTheLock)
{
    ReadWriteLock lock;
    lock.ReadLock();
    RunWithDeadline(seconds(10),
                    [&]
                    {
                        std::thread other(
                            [&]
                            {
                                lock.ReadLock();
                                lock.ReadUnlock();
                            });
                        other.join();
                    });
    lock.ReadUnlock();
    EXPECT_EQ(ReadWriteLockTestAccess::State(lock), 0u);
}

// Two readers hold the lock, a writer waits for them, and a third reader arrives: the writer
// goes first, then the third reader.
TEST(ReadWriteLock, WaitingWriterGoesBeforeArrivingReaders)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        ReadWriteLock lock;
                        Semaphore releaseFirstReader;
                        Semaphore releaseSecondReader;
                        Semaphore releaseWriter;
                        std::atomic<bool> writerIn{false};
                        std::atomic<bool> thirdReaderIn{false};

                        auto holdRead = [&](Semaphore& release)
                        {
                            lock.ReadLock();
                            release.WaitForSignal();
                            lock.ReadUnlock();
                        };
                        std::thread firstReader(holdRead, std::ref(releaseFirstReader));
                        std::thread secondReader(holdRead, std::ref(releaseSecondReader));
                        ASSERT_TRUE(Eventually([&] { return Readers(lock) == 2; }));

                        std::thread writer(
                            [&]
                            {
                                lock.WriteLock();
                                writerIn.store(true);
                                EXPECT_FALSE(thirdReaderIn.load());
                                releaseWriter.WaitForSignal();
                                lock.WriteUnlock();
                            });
                        ASSERT_TRUE(Eventually([&] { return Writers(lock) == 1; }));

                        std::thread thirdReader(
                            [&]
                            {
                                lock.ReadLock();
                                thirdReaderIn.store(true);
                                EXPECT_FALSE(writerIn.load() && Writers(lock) != 0) << "admitted beside the writer";
                                lock.ReadUnlock();
                            });
                        ASSERT_TRUE(Eventually([&] { return WaitingReaders(lock) == 1; }));
                        EXPECT_FALSE(thirdReaderIn.load());

                        releaseFirstReader.Signal();
                        firstReader.join();
                        EXPECT_FALSE(writerIn.load()) << "one reader still holds the lock";

                        releaseSecondReader.Signal();
                        secondReader.join();
                        ASSERT_TRUE(Eventually([&] { return writerIn.load(); }));
                        EXPECT_FALSE(thirdReaderIn.load());

                        releaseWriter.Signal();
                        writer.join();
                        thirdReader.join();
                        EXPECT_TRUE(thirdReaderIn.load());
                        EXPECT_EQ(ReadWriteLockTestAccess::State(lock), 0u);
                    });
}

TEST(ReadWriteLock, WorksInZeroFilledStaticStorage)
{
    alignas(ReadWriteLock) static unsigned char storage[sizeof(ReadWriteLock)];
    memset(storage, 0, sizeof(storage));
    ReadWriteLock* lock = new (storage) ReadWriteLock();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lock) % 64, 0u);
    lock->WriteLock();
    lock->WriteUnlock();
    lock->ReadLock();
    lock->ReadUnlock();
    EXPECT_EQ(ReadWriteLockTestAccess::State(*lock), 0u);
    lock->~ReadWriteLock();
}
} // namespace
