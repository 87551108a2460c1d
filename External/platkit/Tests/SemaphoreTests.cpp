#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Semaphore.h"
#include "External/platkit/Platkit_SystemSemaphoreData.h"
#include "External/platkit/Platkit_Timer.h"

using namespace OxlenClassic;

namespace
{
class SystemSemaphore : public testing::Test
{
protected:
    SystemSemaphore() { m_Semaphore = Platkit_SystemSemaphore_CreateInplace(m_Storage); }
    ~SystemSemaphore() override { Platkit_SystemSemaphore_FreeInplace(m_Semaphore); }

    int32_t PendingCount() const { return Platkit_SystemSemaphore_Data(m_Semaphore)->pendingCount.load(); }

    int SystemCount() const
    {
        int value = 0;
        sem_getvalue(&Platkit_SystemSemaphore_Data(m_Semaphore)->semaphore, &value);
        return value;
    }

    alignas(Platkit_SystemSemaphore_StorageAlignment) unsigned char m_Storage[Platkit_SystemSemaphore_StorageSize];
    Platkit_SystemSemaphore_Handle m_Semaphore;
};

TEST_F(SystemSemaphore, ReleasedSignalsAreTakenOneByOne)
{
    Platkit_SystemSemaphore_Release(m_Semaphore, 3);
    EXPECT_EQ(PendingCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Platkit_SystemSemaphore_TryAcquire(m_Semaphore));
    EXPECT_FALSE(Platkit_SystemSemaphore_TryAcquire(m_Semaphore));
    EXPECT_EQ(PendingCount(), 0);
    EXPECT_EQ(SystemCount(), 0);
}

TEST_F(SystemSemaphore, ReleaseStopsAtLargestSignedValue)
{
    Platkit_SystemSemaphore_Data(m_Semaphore)->pendingCount.store(INT32_MAX - 2);
    Platkit_SystemSemaphore_Release(m_Semaphore, 5);
    EXPECT_EQ(PendingCount(), INT32_MAX);
    EXPECT_EQ(SystemCount(), 2) << "only the units that raised the count are signalled";

    Platkit_SystemSemaphore_Release(m_Semaphore, 1000);
    EXPECT_EQ(PendingCount(), INT32_MAX);
    EXPECT_EQ(SystemCount(), 2);

    EXPECT_TRUE(Platkit_SystemSemaphore_TryAcquire(m_Semaphore));
    EXPECT_EQ(PendingCount(), INT32_MAX - 1);
}

TEST_F(SystemSemaphore, ReleaseOfZeroDoesNothing)
{
    Platkit_SystemSemaphore_Release(m_Semaphore, 0);
    EXPECT_EQ(PendingCount(), 0);
    EXPECT_FALSE(Platkit_SystemSemaphore_TryAcquire(m_Semaphore));
}

TEST_F(SystemSemaphore, TimedAcquireOfZeroMillisecondsDoesNotWait)
{
    EXPECT_FALSE(Platkit_SystemSemaphore_TryTimedAcquire(m_Semaphore, 0));
    Platkit_SystemSemaphore_Release(m_Semaphore, 1);
    EXPECT_TRUE(Platkit_SystemSemaphore_TryTimedAcquire(m_Semaphore, 0));
    EXPECT_EQ(PendingCount(), 0);
}

TEST_F(SystemSemaphore, TimedAcquireTimesOutAfterTheGivenTime)
{
    const uint64_t start = Platkit_Timer_GetHighPrecisionTimerTicks();
    EXPECT_FALSE(Platkit_SystemSemaphore_TryTimedAcquire(m_Semaphore, 20));
    EXPECT_GE(Platkit_Timer_GetHighPrecisionTimerTicks() - start, 20'000'000u);
    EXPECT_EQ(PendingCount(), 0);
}

TEST_F(SystemSemaphore, ReleaseWakesBlockedThreads)
{
    constexpr int kWaiters = 4;
    std::vector<std::thread> waiters;
    std::atomic<int> woken{0};
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters.emplace_back(
            [&]
            {
                if (Platkit_SystemSemaphore_TryTimedAcquire(m_Semaphore, 10000))
                    woken.fetch_add(1);
            });
    }
    Platkit_SystemSemaphore_Release(m_Semaphore, kWaiters);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), kWaiters);
    EXPECT_EQ(PendingCount(), 0);
}

TEST(SystemSemaphoreHeap, CreateAndFree)
{
    const Platkit_SystemSemaphore_Handle semaphore = Platkit_SystemSemaphore_Create();
    ASSERT_NE(semaphore.handle, nullptr);
    std::thread releaser([&] { Platkit_SystemSemaphore_Release(semaphore, 1); });
    EXPECT_TRUE(Platkit_SystemSemaphore_TryTimedAcquire(semaphore, 10000));
    releaser.join();
    Platkit_SystemSemaphore_Free(semaphore);
}
} // namespace
