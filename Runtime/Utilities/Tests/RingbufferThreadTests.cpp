#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Utilities/BlockingRingbufferMixin.h"
#include "Runtime/Utilities/DynamicRingbuffer.h"
#include "Runtime/Utilities/FixedRingbuffer.h"
#include "Runtime/Utilities/StaticRingbuffer.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

namespace
{
using std::chrono::milliseconds;
using std::chrono::seconds;

template <typename T>
using BlockingFixed = queue_ringbuffer_mixin<blocking_ringbuffer_mixin<fixed_ringbuffer_base<T>>>;
template <typename T>
using BlockingDynamic = queue_ringbuffer_mixin<blocking_ringbuffer_mixin<dynamic_ringbuffer_base<T>>>;

constexpr uint32_t kStreamLength = 1000000;

// One thread writes 0, 1, 2, ... in random chunks, this one reads them in chunks of other random
// sizes; a granted count of 0 means "full" or "empty" and is retried. Returns the first value that
// arrived out of sequence, or kStreamLength when all arrived intact.
template <typename Ring>
uint32_t Transfer(Ring& ring, uint32_t seed)
{
    std::thread producer(
        [&ring, seed]
        {
            std::mt19937 random(seed);
            std::uniform_int_distribution<size_t> chunk(1, 40);
            uint32_t next = 0;
            while (next < kStreamLength)
            {
                size_t count = std::min<size_t>(chunk(random), kStreamLength - next);
                uint32_t* slots = ring.write_ptr(count);
                if (count == 0)
                {
                    std::this_thread::yield();
                    continue;
                }
                for (size_t i = 0; i < count; ++i)
                    slots[i] = next++;
                ring.write_commit(count);
            }
        });
    std::mt19937 random(seed + 1);
    std::uniform_int_distribution<size_t> chunk(1, 40);
    uint32_t expected = 0;
    uint32_t firstWrong = kStreamLength;
    while (expected < kStreamLength)
    {
        size_t count = chunk(random);
        const uint32_t* elements = ring.read_ptr(count);
        if (count == 0)
        {
            std::this_thread::yield();
            continue;
        }
        for (size_t i = 0; i < count; ++i, ++expected)
        {
            if (elements[i] != expected && firstWrong == kStreamLength)
                firstWrong = expected;
        }
        ring.read_commit(count);
    }
    producer.join();
    return firstWrong;
}

class RingbufferThreads : public ContainerTest
{
};

TEST_F(RingbufferThreads, LongStreamsArriveIntact)
{
    RunWithDeadline(seconds(90),
                    [&]
                    {
                        static_ringbuffer<uint32_t, 64> inline64;
                        EXPECT_EQ(Transfer(inline64, 1), kStreamLength) << "static";
                        fixed_ringbuffer<uint32_t> fixed(61, customLabel);
                        EXPECT_EQ(Transfer(fixed, 2), kStreamLength) << "fixed";
                        dynamic_ringbuffer<uint32_t> growing(2, 64, customLabel);
                        EXPECT_EQ(Transfer(growing, 3), kStreamLength) << "growing";
                        BlockingFixed<uint32_t> blockingFixed(61, customLabel);
                        EXPECT_EQ(Transfer(blockingFixed, 4), kStreamLength) << "blocking fixed";
                        BlockingDynamic<uint32_t> blockingGrowing(2, 64, customLabel);
                        EXPECT_EQ(Transfer(blockingGrowing, 5), kStreamLength) << "blocking growing";
                    });
}

// A growing buffer links a node only while the chain is below its maximum, which a long stream
// passes after a few nodes: many short streams keep the consumer leaving nodes that the producer
// has only just finished, each time from a fresh chain.
TEST_F(RingbufferThreads, GrowingChainsLoseNothingWhileTheyGrow)
{
    RunWithDeadline(seconds(90),
                    [&]
                    {
                        int broken = 0;
                        for (uint32_t round = 0; round < 400 && broken == 0; ++round)
                        {
                            dynamic_ringbuffer<uint32_t> ring(1, 2048, customLabel);
                            constexpr uint32_t kCount = 4095;
                            std::thread producer(
                                [&]
                                {
                                    for (uint32_t value = 0; value < kCount;)
                                    {
                                        if (ring.push_back(value))
                                            ++value;
                                    }
                                });
                            for (uint32_t expected = 0; expected < kCount;)
                            {
                                uint32_t value = 0;
                                if (!ring.pop_front(value))
                                    continue;
                                broken += value != expected;
                                expected = value + 1;
                            }
                            producer.join();
                        }
                        EXPECT_EQ(broken, 0);
                    });
}

// A blocking queue with a small ring: the producer keeps finding it full and the consumer empty, so
// both sides sleep and wake each other many times.
TEST_F(RingbufferThreads, BlockingQueuePassesEveryElementInOrder)
{
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        constexpr uint32_t kCount = 200000;
                        BlockingFixed<uint64_t> queue(7, customLabel);
                        std::thread producer(
                            [&]
                            {
                                for (uint64_t value = 0; value < kCount;)
                                {
                                    if (queue.push_back(value * 3))
                                        ++value;
                                }
                            });
                        uint64_t expected = 0;
                        bool intact = true;
                        while (expected < kCount)
                        {
                            uint64_t value = 0;
                            if (!queue.pop_front(value))
                                continue;
                            intact = intact && value == expected * 3;
                            ++expected;
                        }
                        producer.join();
                        EXPECT_TRUE(intact);
                        EXPECT_TRUE(queue.empty());
                    });
}

enum class Side
{
    kReader,
    kWriter
};

// One thread blocks in read_ptr on an empty buffer or in write_ptr on a full one; this thread then
// wakes it by the other side's commit or by a release. Returns the count the blocked call granted.
size_t WakeBlockedCall(Side side, bool byRelease, const MemLabelId& label)
{
    BlockingFixed<uint32_t> ring(4, label);
    if (side == Side::kWriter)
    {
        const uint32_t values[] = {1, 2, 3, 4};
        EXPECT_EQ(ring.push_range(values, values + 4), 4u);
    }
    size_t granted = 99;
    std::thread blocked(
        [&]
        {
            size_t count = 1;
            if (side == Side::kReader)
                ring.read_ptr(count);
            else
                ring.write_ptr(count);
            granted = count;
        });
    std::this_thread::sleep_for(milliseconds(20));
    if (byRelease)
    {
        ring.release_blocked_threads(true);
    }
    else if (side == Side::kReader)
    {
        size_t count = 1;
        *ring.write_ptr(count) = 7;
        ring.write_commit(1);
    }
    else
    {
        size_t count = 1;
        ring.read_ptr(count);
        ring.read_commit(1);
    }
    blocked.join();
    return granted;
}

TEST_F(RingbufferThreads, BlockedSidesWakeOnTheOtherSidesCommitOrARelease)
{
    RunWithDeadline(seconds(30),
                    [&]
                    {
                        EXPECT_EQ(WakeBlockedCall(Side::kReader, false, customLabel), 1u);
                        EXPECT_EQ(WakeBlockedCall(Side::kWriter, false, customLabel), 1u);
                        EXPECT_EQ(WakeBlockedCall(Side::kReader, true, customLabel), 0u);
                        EXPECT_EQ(WakeBlockedCall(Side::kWriter, true, customLabel), 0u);
                    });
}

// None of these may wait: a deadlock here ends the test program.
TEST_F(RingbufferThreads, ZeroRequestsAndReleasedBuffersNeverWait)
{
    RunWithDeadline(seconds(30),
                    [&]
                    {
                        BlockingFixed<uint32_t> empty(4, customLabel);
                        size_t count = 0;
                        EXPECT_NE(empty.read_ptr(count), nullptr);
                        EXPECT_EQ(count, 0u);

                        BlockingFixed<uint32_t> full(4, customLabel);
                        const uint32_t values[] = {1, 2, 3, 4};
                        ASSERT_EQ(full.push_range(values, values + 4), 4u);
                        count = 0;
                        full.write_ptr(count);
                        EXPECT_EQ(count, 0u);
                        EXPECT_EQ(full.push_range(values, values + 4), 0u) << "range forms never wait";

                        empty.release_blocked_threads(true);
                        full.release_blocked_threads(true);
                        // Twice each: the first call may consume the release's own wake-up.
                        for (int i = 0; i < 2; ++i)
                        {
                            count = 1;
                            empty.read_ptr(count);
                            EXPECT_EQ(count, 0u);
                            count = 1;
                            full.write_ptr(count);
                            EXPECT_EQ(count, 0u);
                            uint32_t value = 0;
                            EXPECT_FALSE(empty.pop_front(value));
                            EXPECT_FALSE(full.push_back(9));
                        }
                        EXPECT_EQ(full.size(), 4u);
                    });
}
} // namespace
