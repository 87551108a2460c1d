#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Semaphore.h"
#include "External/platkit/Platkit_SystemSemaphoreData.h"
#include "External/platkit/Platkit_Timer.h"
#include "External/platkit/Tests/TestDeadline.h"

using namespace OxlenClassic;

namespace
{
constexpr uint64_t kWaiterMask = (1ull << 30) - 1;

class EventSemaphore : public testing::Test
{
protected:
    EventSemaphore() { Platkit_EventSemaphore_Create(&m_Event); }
    ~EventSemaphore() override { Platkit_EventSemaphore_Free(&m_Event); }

    // Polls until `count` threads wait on the event; false after 10 seconds.
    bool WaitForWaiters(uint64_t count)
    {
        for (int i = 0; i < 10000; ++i)
        {
            if ((m_Event.state.load() & kWaiterMask) == count)
                return true;
            Platkit_Timer_WaitForAtLeast(1);
        }
        return false;
    }

    static int32_t Pending(Platkit_SystemSemaphore_Handle semaphore)
    {
        return Platkit_SystemSemaphore_Data(semaphore)->pendingCount.load();
    }

    Platkit_EventSemaphore m_Event;
};

TEST_F(EventSemaphore, SetEventIsAcquiredAtOnceUntilReset)
{
    Platkit_EventSemaphore_Set(&m_Event);
    EXPECT_TRUE(Platkit_EventSemaphore_TryTimedAcquire(&m_Event, 0));
    EXPECT_TRUE(Platkit_EventSemaphore_TryTimedAcquire(&m_Event, 0));
    Platkit_EventSemaphore_Reset(&m_Event);
    EXPECT_FALSE(Platkit_EventSemaphore_TryTimedAcquire(&m_Event, 0));
}

TEST_F(EventSemaphore, UnsetEventTimesOutAndLeavesNoWaiter)
{
    const uint64_t start = Platkit_Timer_GetHighPrecisionTimerTicks();
    EXPECT_FALSE(Platkit_EventSemaphore_TryTimedAcquire(&m_Event, 10));
    EXPECT_GE(Platkit_Timer_GetHighPrecisionTimerTicks() - start, 10'000'000u);
    EXPECT_EQ(m_Event.state.load(), 0u);
}

TEST_F(EventSemaphore, SetWakesEveryWaiter)
{
    constexpr int kWaiters = 4;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters.emplace_back(
            [&]
            {
                if (Platkit_EventSemaphore_TryTimedAcquire(&m_Event, 10000))
                    woken.fetch_add(1);
            });
    }
    EXPECT_TRUE(WaitForWaiters(kWaiters));
    Platkit_EventSemaphore_Set(&m_Event);
    for (std::thread& waiter : waiters)
        waiter.join();

    EXPECT_EQ(woken.load(), kWaiters);
    EXPECT_EQ(m_Event.state.load(), 1ull << 31) << "only the set bit is left";
    EXPECT_EQ(Pending(m_Event.wakeSemaphore), 0);
    EXPECT_EQ(Pending(m_Event.resetSemaphore), 0);
}

// Set and reset race with waiters that time out: every wake signal must be taken by someone,
// and the state must end with no waiter and no reset in progress.
TEST_F(EventSemaphore, SetResetCyclesLeaveNoStraySignals)
{
    constexpr int kWaiters = 4;
    constexpr int kCycles = 2000;
    RunWithDeadline(std::chrono::seconds(30),
                    [&]
                    {
                        std::atomic<bool> stop{false};
                        std::vector<std::thread> waiters;
                        for (int i = 0; i < kWaiters; ++i)
                        {
                            waiters.emplace_back(
                                [&, i]
                                {
                                    while (!stop.load())
                                        Platkit_EventSemaphore_TryTimedAcquire(&m_Event, static_cast<uint32_t>(i % 2));
                                });
                        }
                        for (int cycle = 0; cycle < kCycles; ++cycle)
                        {
                            Platkit_EventSemaphore_Set(&m_Event);
                            if (cycle % 3 == 0)
                                std::this_thread::yield();
                            Platkit_EventSemaphore_Reset(&m_Event);
                        }
                        stop.store(true);
                        for (std::thread& waiter : waiters)
                            waiter.join();
                    });

    EXPECT_EQ(m_Event.state.load(), 0u);
    EXPECT_EQ(Pending(m_Event.wakeSemaphore), 0);
    EXPECT_EQ(Pending(m_Event.resetSemaphore), 0);
}
} // namespace
