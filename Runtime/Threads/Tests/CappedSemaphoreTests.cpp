#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/CappedSemaphore.h"

namespace
{
using std::chrono::seconds;

TEST(CappedSemaphore, CountNeverPassesTheMaximum)
{
    CappedSemaphore semaphore(1);
    EXPECT_EQ(semaphore.Signal(), 1);
    EXPECT_EQ(semaphore.Signal(), 0);
    RunWithDeadline(seconds(10), [&] { semaphore.WaitForSignal(); });
    EXPECT_EQ(semaphore.Signal(), 1);
}

TEST(CappedSemaphore, SignalReleasesOnlyUpToTheMaximum)
{
    CappedSemaphore semaphore(3);
    EXPECT_EQ(semaphore.Signal(5), 3);
    EXPECT_EQ(semaphore.Signal(1), 0);
    RunWithDeadline(seconds(10),
                    [&]
                    {
                        for (int i = 0; i < 3; ++i)
                            semaphore.WaitForSignal();
                    });
    EXPECT_EQ(semaphore.Signal(2), 2);
    EXPECT_EQ(semaphore.Signal(2), 1);
}

TEST(CappedSemaphore, ATimedWaitTakesAPendingSignalOrGivesUpAndLeavesTheCountAsItWas)
{
    CappedSemaphore semaphore(1);
    RunWithDeadline(seconds(10),
                    [&]
                    {
                        EXPECT_FALSE(semaphore.WaitForSignal(1));
                        EXPECT_FALSE(semaphore.WaitForSignal(0));
                        semaphore.Signal();
                        EXPECT_TRUE(semaphore.WaitForSignal(1));
                        EXPECT_FALSE(semaphore.WaitForSignal(1));
                    });
    EXPECT_EQ(semaphore.Signal(), 1) << "the timed-out waits left no debt";
    EXPECT_EQ(semaphore.Signal(), 0);
}

TEST(CappedSemaphore, SignalWakesBlockedWaiters)
{
    constexpr int kWaiters = 3;
    RunWithDeadline(seconds(30),
                    []
                    {
                        CappedSemaphore semaphore(1);
                        std::atomic<int> woken{0};
                        std::vector<std::thread> waiters;
                        for (int i = 0; i < kWaiters; ++i)
                        {
                            waiters.emplace_back(
                                [&]
                                {
                                    semaphore.WaitForSignal();
                                    woken.fetch_add(1);
                                });
                        }
                        // Each Signal releases at most one unit, so keep signalling until every waiter is through.
                        while (woken.load() < kWaiters)
                        {
                            semaphore.Signal(kWaiters);
                            std::this_thread::yield();
                        }
                        for (std::thread& waiter : waiters)
                            waiter.join();
                    });
}
} // namespace
