#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Tests/AtomicNodeTestSupport.h"

struct AtomicStackTestAccess
{
    static uint64_t Counter(AtomicStack& stack) { return atomicpair::Counter(atomicpair::Load(&stack.m_Top)); }
};

namespace
{
using std::chrono::seconds;

class AtomicStackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        stack = CreateAtomicStack();
        for (uintptr_t i = 0; i < 3; ++i)
            nodes[i].data[0] = reinterpret_cast<void*>(i);
    }
    void TearDown() override { DestroyAtomicStack(stack); }

    AtomicStack* stack = nullptr;
    AtomicNode nodes[3] = {};
};

TEST_F(AtomicStackTest, IsCacheLineAlignedAndStartsEmpty)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 64, 0u);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
}

TEST_F(AtomicStackTest, PopReturnsNodesInReverseOrderOfPush)
{
    for (AtomicNode& node : nodes)
        stack->Push(&node);
    EXPECT_FALSE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), &nodes[2]);
    EXPECT_EQ(stack->Pop(), &nodes[1]);
    EXPECT_EQ(stack->Pop(), &nodes[0]);
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST_F(AtomicStackTest, PushAllKeepsTheChainOrderOnTop)
{
    AtomicNode below = {};
    stack->Push(&below);
    nodes[0].Link(&nodes[1]);
    nodes[1].Link(&nodes[2]);
    stack->PushAll(&nodes[0], &nodes[2]);
    EXPECT_EQ(stack->Pop(), &nodes[0]);
    EXPECT_EQ(stack->Pop(), &nodes[1]);
    EXPECT_EQ(stack->Pop(), &nodes[2]);
    EXPECT_EQ(stack->Pop(), &below);
}

TEST_F(AtomicStackTest, PopAllTakesTheWholeChainTopFirst)
{
    for (AtomicNode& node : nodes)
        stack->Push(&node);
    AtomicNode* chain = stack->PopAll();
    EXPECT_TRUE(stack->IsEmpty());
    ASSERT_EQ(chain, &nodes[2]);
    EXPECT_EQ(chain->Next(), &nodes[1]);
    EXPECT_EQ(chain->Next()->Next(), &nodes[0]);
    EXPECT_EQ(chain->Next()->Next()->Next(), nullptr);
}

TEST_F(AtomicStackTest, EveryChangeCountsAndEmptyPopsChangeNothing)
{
    stack->Push(&nodes[0]);
    stack->Pop();
    EXPECT_EQ(AtomicStackTestAccess::Counter(*stack), 2u);
    EXPECT_EQ(stack->PopAll(), nullptr);
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(AtomicStackTestAccess::Counter(*stack), 2u);
}

TEST(AtomicNode, LinkReturnsThePreviousLink)
{
    AtomicNode first = {};
    AtomicNode second = {};
    EXPECT_EQ(first.Link(&second), nullptr);
    EXPECT_EQ(first.Link(nullptr), &second);
}

// Producers push distinct values while consumers pop them: every value must come out exactly once.
TEST(AtomicStackStress, EveryPushedNodeIsPoppedExactlyOnce)
{
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr int kNodesPerProducer = 20000;
    constexpr int kTotal = kProducers * kNodesPerProducer;
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        AtomicStack* stack = CreateAtomicStack();
                        std::vector<AtomicNode> nodes(kTotal);
                        for (int i = 0; i < kTotal; ++i)
                            nodes[i].data[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
                        std::vector<std::vector<uintptr_t>> popped(kConsumers);
                        std::atomic<int> remaining{kTotal};
                        std::vector<std::thread> threads;
                        for (int p = 0; p < kProducers; ++p)
                        {
                            threads.emplace_back(
                                [&, p]
                                {
                                    for (int i = 0; i < kNodesPerProducer; ++i)
                                        stack->Push(&nodes[p * kNodesPerProducer + i]);
                                });
                        }
                        for (int c = 0; c < kConsumers; ++c)
                        {
                            threads.emplace_back(
                                [&, c]
                                {
                                    while (remaining.load() > 0)
                                    {
                                        if (AtomicNode* node = stack->Pop())
                                        {
                                            popped[c].push_back(Value(node));
                                            remaining.fetch_sub(1);
                                        }
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();

                        std::vector<int> seen(kTotal, 0);
                        for (const std::vector<uintptr_t>& values : popped)
                        {
                            for (uintptr_t value : values)
                                ++seen[value];
                        }
                        int wrong = 0;
                        for (int count : seen)
                            wrong += count != 1;
                        EXPECT_EQ(wrong, 0);
                        EXPECT_TRUE(stack->IsEmpty());
                        DestroyAtomicStack(stack);
                    });
}

// Threads take nodes out and put them back at random, one by one and in chains, so that the same
// node returns to the top again and again (the ABA pattern). No node may be lost or duplicated.
TEST(AtomicStackStress, RandomChurnKeepsEveryNode)
{
    constexpr int kThreads = 6;
    constexpr int kNodes = 64;
    constexpr int kOperations = 50000;
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        AtomicStack* stack = CreateAtomicStack();
                        std::vector<AtomicNode> nodes(kNodes);
                        for (int i = 0; i < kNodes; ++i)
                        {
                            nodes[i].data[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
                            stack->Push(&nodes[i]);
                        }
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kThreads; ++t)
                        {
                            threads.emplace_back(
                                [&, t]
                                {
                                    std::mt19937 random(1234 + t);
                                    std::vector<AtomicNode*> held;
                                    for (int i = 0; i < kOperations; ++i)
                                    {
                                        const unsigned choice = random() % 8;
                                        if (choice < 4)
                                        {
                                            if (AtomicNode* node = stack->Pop())
                                                held.push_back(node);
                                        }
                                        else if (choice < 7 && !held.empty())
                                        {
                                            stack->Push(held.back());
                                            held.pop_back();
                                        }
                                        else if (held.size() >= 2)
                                        {
                                            for (size_t n = 0; n + 1 < held.size(); ++n)
                                                held[n]->Link(held[n + 1]);
                                            stack->PushAll(held.front(), held.back());
                                            held.clear();
                                        }
                                    }
                                    for (AtomicNode* node : held)
                                        stack->Push(node);
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();

                        std::vector<int> seen(kNodes, 0);
                        int count = 0;
                        for (AtomicNode* node = stack->PopAll(); node != nullptr && count <= kNodes;
                             node = node->Next())
                        {
                            ++seen[Value(node)];
                            ++count;
                        }
                        EXPECT_EQ(count, kNodes);
                        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kNodes);
                        DestroyAtomicStack(stack);
                    });
}
} // namespace
