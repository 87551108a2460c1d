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
#include "Runtime/Threads/Semaphore.h"

struct SemaphoreTestAccess
{
    static int32_t Count(const Semaphore& semaphore) { return semaphore.m_Count.load(); }
};

namespace
{
using std::chrono::seconds;

int32_t Count(const Semaphore& semaphore)
{
    return SemaphoreTestAccess::Count(semaphore);
}

// Polls until the count reaches `count`; false after 10 seconds.
bool WaitForCount(const Semaphore& semaphore, int32_t count)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (Count(semaphore) == count)
            return true;
        OxlenClassic::Platkit_Timer_WaitForAtLeast(1);
    }
    return false;
}

TEST(Semaphore, SignalsAreConsumedWithoutBlocking)
{
    Semaphore semaphore;
    semaphore.Signal(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    EXPECT_EQ(Count(semaphore), 0);
}

TEST(Semaphore, TimedOutWaitLeavesCountUnchanged)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    EXPECT_EQ(Count(semaphore), 0);

    const uint64_t start = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    EXPECT_FALSE(semaphore.WaitForSignal(15));
    EXPECT_GE(OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks() - start, 15'000'000u);
    EXPECT_EQ(Count(semaphore), 0);

    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}

TEST(Semaphore, SignalWakesBlockedWaitersAndKeepsTheRest)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        Semaphore semaphore;
                        std::thread first([&] { semaphore.WaitForSignal(); });
                        std::thread second([&] { semaphore.WaitForSignal(); });
                        ASSERT_TRUE(WaitForCount(semaphore, -2));

                        semaphore.Signal(5);
                        first.join();
                        second.join();
                        EXPECT_EQ(Count(semaphore), 3);
                    });
}

struct SignalCountCase
{
    int count;
    int32_t expected;
};

class SemaphoreSignalCount : public testing::TestWithParam<SignalCountCase>
{
};

TEST_P(SemaphoreSignalCount, CountIsTakenAsUnsigned16Bits)
{
    Semaphore semaphore;
    semaphore.Signal(GetParam().count);
    EXPECT_EQ(Count(semaphore), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SemaphoreSignalCount,
                         testing::Values(SignalCountCase{1, 1}, SignalCountCase{0, 0}, SignalCountCase{65535, 65535},
                                         SignalCountCase{65536 + 2, 2}, SignalCountCase{-1, 65535}));

TEST(Semaphore, CountSaturatesWithoutWaiters)
{
    Semaphore semaphore;
    for (int i = 0; i < 131071; ++i)
        semaphore.Signal();
    EXPECT_EQ(Count(semaphore), 131071);
    semaphore.Signal();
    EXPECT_EQ(Count(semaphore), 65535);

    // Further signals grow the count again and it drops back each time it reaches the threshold.
    for (int i = 0; i < 200000 - 131072; ++i)
    {
        semaphore.Signal();
        ASSERT_LE(Count(semaphore), 131071);
    }
    EXPECT_GE(Count(semaphore), 65535);
}

// Producers signal while consumers wait with short timeouts, so that time-outs race with
// signals: no signal may be lost or counted twice.
TEST(Semaphore, TimedWaitsRacingWithSignalsConserveSignals)
{
    constexpr int kProducers = 2;
    constexpr int kConsumers = 3;
    constexpr int kSignalsPerProducer = 20000;
    RunWithDeadline(seconds(60),
                    []
                    {
                        Semaphore semaphore;
                        std::atomic<int> received{0};
                        std::vector<std::thread> threads;
                        for (int p = 0; p < kProducers; ++p)
                        {
                            threads.emplace_back(
                                [&, p]
                                {
                                    std::mt19937 random(100 + p);
                                    for (int i = 0; i < kSignalsPerProducer; ++i)
                                    {
                                        semaphore.Signal();
                                        if (random() % 64 == 0)
                                            std::this_thread::yield();
                                    }
                                });
                        }
                        for (int c = 0; c < kConsumers; ++c)
                        {
                            threads.emplace_back(
                                [&, c]
                                {
                                    while (received.load() < kProducers * kSignalsPerProducer)
                                    {
                                        if (semaphore.WaitForSignal(c % 2))
                                            received.fetch_add(1);
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();
                        EXPECT_EQ(received.load(), kProducers * kSignalsPerProducer);
                        EXPECT_EQ(Count(semaphore), 0);
                    });
}

TEST(Semaphore, WorksInZeroFilledStaticStorage)
{
    alignas(Semaphore) static unsigned char storage[sizeof(Semaphore)];
    memset(storage, 0, sizeof(storage));
    Semaphore* semaphore = new (storage) Semaphore();
    semaphore->Signal();
    EXPECT_TRUE(semaphore->WaitForSignal(0));
    semaphore->~Semaphore();
}
} // namespace
