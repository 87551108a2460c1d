#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/EndOfFrameCallbacks.h"

namespace
{
// Appends its number to the shared log when invoked; may queue a follow-up.
class NumberedCallback : public EndOfFrameCallback
{
public:
    NumberedCallback(std::vector<int>& log, int number) : m_Log(log), m_Number(number) {}

    void Invoke() override
    {
        m_Log.push_back(m_Number);
        if (followUp != nullptr)
            EndOfFrameCallbacks::Enqueue(followUp, followUpNextFrame);
    }

    NumberedCallback* followUp = nullptr;
    bool followUpNextFrame = false;

private:
    std::vector<int>& m_Log;
    int m_Number;
};

class EndOfFrameCallbacksTest : public testing::Test
{
protected:
    // Leaves both queues empty and the current queue where it was.
    void TearDown() override
    {
        EndOfFrameCallbacks::DequeAll();
        EndOfFrameCallbacks::DequeAll();
    }
};

TEST_F(EndOfFrameCallbacksTest, CallbacksForTheNextFrameWaitForTheNextDrain)
{
    std::vector<int> log;
    std::vector<NumberedCallback> callbacks;
    callbacks.reserve(31);
    for (int i = 0; i < 31; ++i)
        callbacks.emplace_back(log, i);
    // Alternating: the even ones for the next frame (16), the odd ones for this frame (15).
    for (int i = 0; i < 31; ++i)
        EndOfFrameCallbacks::Enqueue(&callbacks[i], i % 2 == 0);

    EndOfFrameCallbacks::DequeAll();
    std::vector<int> odd;
    for (int i = 1; i < 31; i += 2)
        odd.push_back(i);
    EXPECT_EQ(log, odd);

    log.clear();
    EndOfFrameCallbacks::DequeAll();
    std::vector<int> even;
    for (int i = 0; i < 31; i += 2)
        even.push_back(i);
    EXPECT_EQ(log, even);

    log.clear();
    EndOfFrameCallbacks::DequeAll();
    EXPECT_TRUE(log.empty());
}

TEST_F(EndOfFrameCallbacksTest, ACallbackQueuedDuringTheDrainRunsByItsFrame)
{
    std::vector<int> log;
    NumberedCallback sameFrame(log, 2);
    NumberedCallback nextFrame(log, 3);
    NumberedCallback first(log, 1);
    first.followUp = &sameFrame;
    sameFrame.followUp = &nextFrame;
    sameFrame.followUpNextFrame = true;
    EndOfFrameCallbacks::Enqueue(&first, false);

    EndOfFrameCallbacks::DequeAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EndOfFrameCallbacks::DequeAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST_F(EndOfFrameCallbacksTest, EveryThreadsCallbacksRunOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    std::vector<int> log;
    std::vector<NumberedCallback> callbacks;
    callbacks.reserve(kThreads * kPerThread);
    for (int i = 0; i < kThreads * kPerThread; ++i)
        callbacks.emplace_back(log, i);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&callbacks, t] {
            for (int i = 0; i < kPerThread; ++i)
                EndOfFrameCallbacks::Enqueue(&callbacks[size_t(t * kPerThread + i)], false);
        });
    for (std::thread& thread : threads)
        thread.join();

    EndOfFrameCallbacks::DequeAll();
    ASSERT_EQ(log.size(), size_t(kThreads * kPerThread));
    std::vector<int> seen(log.size(), 0);
    for (int number : log)
        ++seen[size_t(number)];
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 1) << i;
}
} // namespace
