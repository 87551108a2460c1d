#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Tests/AtomicNodeTestSupport.h"
#include "Runtime/Threads/ConcurrentFreeList.h"

struct AtomicQueueTestAccess
{
    static AtomicNode* Dummy(AtomicQueue& queue) { return atomicpair::Node(atomicpair::Load(&queue.m_Head)); }
};

namespace
{
using std::chrono::seconds;

TEST(AtomicQueue, NewQueueIsEmpty)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(queue) % 64, 0u);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    DestroyAtomicQueue(queue, kMemThread);
}

// Payloads travel from node to node: the first dequeue hands back the queue's first dummy with
// A's payload, the second hands back A itself with B's payload.
TEST(AtomicQueue, DequeueHandsBackTheOldDummyCarryingTheOldestPayload)
{
    AtomicQueue queue(kMemThread);
    AtomicNode* firstDummy = AtomicQueueTestAccess::Dummy(queue);
    // The queue frees its last dummy, so its nodes come from the heap under its label.
    AtomicNode* a = new (OXLEN_MALLOC(kMemThread, sizeof(AtomicNode))) AtomicNode();
    AtomicNode* b = new (OXLEN_MALLOC(kMemThread, sizeof(AtomicNode))) AtomicNode();
    for (uintptr_t i = 0; i < 3; ++i)
    {
        a->data[i] = Word(1 + i);
        b->data[i] = Word(4 + i);
    }
    queue.Enqueue(a);
    queue.Enqueue(b);
    EXPECT_FALSE(queue.IsEmpty());

    AtomicNode* first = queue.Dequeue();
    AtomicNode* second = queue.Dequeue();
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(AtomicQueueTestAccess::Dummy(queue), b);

    ASSERT_EQ(first, firstDummy);
    ASSERT_EQ(second, a);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Value(first, i), 1u + i);
        EXPECT_EQ(Value(second, i), 4u + i);
    }
    OXLEN_FREE(kMemThread, first);
    OXLEN_FREE(kMemThread, second);
}

// Producers enqueue numbered payloads through recycled nodes while consumers dequeue them. Every
// value must arrive exactly once, and each consumer must see each producer's values in order.
TEST(AtomicQueueStress, EveryEnqueuedPayloadArrivesOnceAndInOrder)
{
    constexpr int kProducers = 3;
    constexpr int kConsumers = 3;
    constexpr uintptr_t kValuesPerProducer = 30000;
    constexpr int kTotal = kProducers * kValuesPerProducer;
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        ConcurrentFreeList<AtomicNode> freeList(16, kMemThread);
                        AtomicQueue* queue = CreateAtomicQueue(kMemThread);
                        std::vector<std::vector<uintptr_t>> received(kConsumers * kProducers);
                        std::atomic<int> remaining{kTotal};
                        std::atomic<int> outOfOrder{0};
                        std::vector<std::thread> threads;
                        for (int p = 0; p < kProducers; ++p)
                        {
                            threads.emplace_back(
                                [&, p]
                                {
                                    for (uintptr_t i = 0; i < kValuesPerProducer; ++i)
                                    {
                                        AtomicNode* node = freeList.Allocate();
                                        node->data[0] = Word(p);
                                        node->data[1] = Word(i);
                                        node->data[2] = Word(~i);
                                        queue->Enqueue(node);
                                    }
                                });
                        }
                        for (int c = 0; c < kConsumers; ++c)
                        {
                            threads.emplace_back(
                                [&, c]
                                {
                                    while (remaining.load() > 0)
                                    {
                                        AtomicNode* node = queue->Dequeue();
                                        if (node == nullptr)
                                            continue;
                                        const uintptr_t producer = Value(node, 0);
                                        const uintptr_t value = Value(node, 1);
                                        std::vector<uintptr_t>& sequence = received[c * kProducers + producer];
                                        if ((!sequence.empty() && sequence.back() >= value) || Value(node, 2) != ~value)
                                            outOfOrder.fetch_add(1);
                                        sequence.push_back(value);
                                        freeList.Deallocate(node);
                                        remaining.fetch_sub(1);
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();

                        EXPECT_EQ(outOfOrder.load(), 0);
                        EXPECT_TRUE(queue->IsEmpty());
                        for (int p = 0; p < kProducers; ++p)
                        {
                            std::vector<int> seen(kValuesPerProducer, 0);
                            for (int c = 0; c < kConsumers; ++c)
                            {
                                for (uintptr_t value : received[c * kProducers + p])
                                    ++seen[value];
                            }
                            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(kValuesPerProducer))
                                << "producer " << p;
                        }
                        // The queue's last dummy came from the free list; the free list took the
                        // queue's first dummy: both use the same label.
                        DestroyAtomicQueue(queue, kMemThread);
                    });
}

// Every thread both enqueues and dequeues at random against a sequential reference count: the
// values dequeued are exactly the values enqueued.
TEST(AtomicQueueStress, RandomMixOfEnqueueAndDequeueLosesNothing)
{
    constexpr int kThreads = 6;
    constexpr int kOperations = 40000;
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        ConcurrentFreeList<AtomicNode> freeList(0, kMemThread);
                        AtomicQueue queue(kMemThread);
                        std::vector<std::vector<uintptr_t>> enqueued(kThreads);
                        std::vector<std::vector<uintptr_t>> dequeued(kThreads);
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kThreads; ++t)
                        {
                            threads.emplace_back(
                                [&, t]
                                {
                                    std::mt19937 random(99 + t);
                                    for (int i = 0; i < kOperations; ++i)
                                    {
                                        if (random() % 2 == 0)
                                        {
                                            const uintptr_t value = static_cast<uintptr_t>(t) << 32 | i;
                                            AtomicNode* node = freeList.Allocate();
                                            node->data[0] = Word(value);
                                            queue.Enqueue(node);
                                            enqueued[t].push_back(value);
                                        }
                                        else if (AtomicNode* node = queue.Dequeue())
                                        {
                                            dequeued[t].push_back(Value(node));
                                            freeList.Deallocate(node);
                                        }
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();
                        std::vector<uintptr_t> rest;
                        while (AtomicNode* node = queue.Dequeue())
                        {
                            rest.push_back(Value(node));
                            freeList.Deallocate(node);
                        }

                        std::vector<uintptr_t> allEnqueued;
                        std::vector<uintptr_t> allDequeued = rest;
                        for (int t = 0; t < kThreads; ++t)
                        {
                            allEnqueued.insert(allEnqueued.end(), enqueued[t].begin(), enqueued[t].end());
                            allDequeued.insert(allDequeued.end(), dequeued[t].begin(), dequeued[t].end());
                        }
                        std::sort(allEnqueued.begin(), allEnqueued.end());
                        std::sort(allDequeued.begin(), allDequeued.end());
                        EXPECT_EQ(allDequeued, allEnqueued);
                    });
}
} // namespace
