// The library's internal queues under concurrent producers and consumers, against the plain
// expectation: every element comes out exactly once, and each producer's elements in order.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_BoundedQueue.h"
#include "External/platkit/Platkit_IntrusiveQueue.h"
#include "External/platkit/Tests/TestDeadline.h"

using namespace OxlenClassic;

namespace
{
constexpr int kProducers = 3;
constexpr int kConsumers = 3;
// Odd, so that positions wrap at a capacity that is no power of two.
constexpr uint32_t kPerProducer = 20011;

uint64_t Encode(int producer, uint32_t index)
{
    return static_cast<uint64_t>(producer) << 32 | index;
}

// Checks what each consumer saw and that all elements arrived exactly once.
void CheckReceived(const std::vector<std::vector<uint64_t>>& received)
{
    std::vector<uint8_t> seen(static_cast<size_t>(kProducers) * kPerProducer, 0);
    for (const std::vector<uint64_t>& values : received)
    {
        int64_t last[kProducers];
        for (int64_t& value : last)
            value = -1;
        for (const uint64_t value : values)
        {
            const int producer = static_cast<int>(value >> 32);
            const int64_t index = static_cast<int64_t>(value & 0xFFFFFFFF);
            ASSERT_LT(producer, kProducers);
            ASSERT_LT(index, kPerProducer);
            EXPECT_GT(index, last[producer]) << "a consumer saw producer " << producer << " out of order";
            last[producer] = index;
            ++seen[static_cast<size_t>(producer) * kPerProducer + static_cast<size_t>(index)];
        }
    }
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], 1) << "element " << i;
}

// Runs the producers and consumers; `push` and `pop` wrap the queue under test.
template <typename Push, typename Pop>
void RunProducersAndConsumers(Push push, Pop pop)
{
    std::vector<std::vector<uint64_t>> received(kConsumers);
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        std::atomic<uint32_t> remaining{kProducers * kPerProducer};
                        std::vector<std::thread> threads;
                        for (int p = 0; p < kProducers; ++p)
                            threads.emplace_back(
                                [&, p]
                                {
                                    for (uint32_t i = 0; i < kPerProducer; ++i)
                                        push(Encode(p, i));
                                });
                        for (int c = 0; c < kConsumers; ++c)
                            threads.emplace_back(
                                [&, c]
                                {
                                    uint64_t value;
                                    while (remaining.load() > 0)
                                    {
                                        if (pop(value))
                                        {
                                            received[c].push_back(value);
                                            remaining.fetch_sub(1);
                                        }
                                        else
                                            std::this_thread::yield();
                                    }
                                });
                        for (std::thread& thread : threads)
                            thread.join();
                    });
    CheckReceived(received);
}

TEST(BoundedQueue, KeepsEveryElementOnceUnderConcurrentUse)
{
    Platkit_BoundedQueue<uint64_t> queue(7);
    RunProducersAndConsumers([&](uint64_t value) { queue.Push(value); },
                             [&](uint64_t& value) { return queue.TryPop(value); });
    uint64_t value;
    EXPECT_FALSE(queue.TryPop(value));
}

TEST(BoundedQueue, RefusesPushWhenFullAndPopWhenEmpty)
{
    Platkit_BoundedQueue<uint64_t> queue(3);
    uint64_t value = 0;
    EXPECT_FALSE(queue.HasElement());
    EXPECT_FALSE(queue.TryPop(value));
    for (uint64_t lap = 0; lap < 5; ++lap)
    {
        for (uint64_t i = 0; i < 3; ++i)
            EXPECT_TRUE(queue.TryPush(lap * 10 + i));
        EXPECT_FALSE(queue.TryPush(99));
        EXPECT_TRUE(queue.HasElement());
        for (uint64_t i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(queue.TryPop(value));
            EXPECT_EQ(value, lap * 10 + i);
        }
        EXPECT_FALSE(queue.TryPop(value));
    }

    Platkit_BoundedQueue<uint64_t> none(0);
    EXPECT_FALSE(none.TryPush(1));
    EXPECT_FALSE(none.TryPop(value));
    EXPECT_FALSE(none.HasElement());
}

struct TestNode
{
    Platkit_IntrusiveQueue_Node node;
    uint64_t value;
};

TEST(IntrusiveQueue, KeepsEveryNodeOnceUnderConcurrentUse)
{
    Platkit_IntrusiveQueue queue;
    std::vector<TestNode> nodes(static_cast<size_t>(kProducers) * kPerProducer);
    RunProducersAndConsumers(
        [&](uint64_t value)
        {
            TestNode& node = nodes[(value >> 32) * kPerProducer + (value & 0xFFFFFFFF)];
            node.value = value;
            queue.Push(&node.node);
        },
        [&](uint64_t& value)
        {
            Platkit_IntrusiveQueue_Node* node = queue.Pop();
            if (node == nullptr)
                return false;
            value = reinterpret_cast<TestNode*>(node)->value;
            return true;
        });
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(IntrusiveQueue, PopsInPushOrderAcrossRefills)
{
    Platkit_IntrusiveQueue queue;
    TestNode nodes[5];
    for (uint64_t i = 0; i < 3; ++i)
    {
        nodes[i].value = i;
        queue.Push(&nodes[i].node);
    }
    EXPECT_EQ(reinterpret_cast<TestNode*>(queue.Pop())->value, 0u);
    for (uint64_t i = 3; i < 5; ++i)
    {
        nodes[i].value = i;
        queue.Push(&nodes[i].node);
    }
    for (uint64_t i = 1; i < 5; ++i)
        EXPECT_EQ(reinterpret_cast<TestNode*>(queue.Pop())->value, i);
    EXPECT_EQ(queue.Pop(), nullptr);
}
} // namespace
