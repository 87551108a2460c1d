#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "Runtime/Utilities/DynamicRingbuffer.h"
#include "Runtime/Utilities/FixedRingbuffer.h"
#include "Runtime/Utilities/StaticRingbuffer.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

namespace
{
constexpr size_t kCapacity = 16;
using StaticQueue = queue_ringbuffer_mixin<static_ringbuffer<uint32_t, kCapacity>>;

// Builds each storage variant with kCapacity slots (the growing one with no room to grow), under
// the fixture's counting label where it takes one.
template <typename Ring>
struct Maker;
template <>
struct Maker<StaticQueue>
{
    static StaticQueue* Make(const MemLabelId&) { return new StaticQueue(); }
};
template <>
struct Maker<fixed_ringbuffer<uint32_t>>
{
    static fixed_ringbuffer<uint32_t>* Make(const MemLabelId& label)
    {
        return new fixed_ringbuffer<uint32_t>(kCapacity, label);
    }
};
template <>
struct Maker<dynamic_ringbuffer<uint32_t>>
{
    static dynamic_ringbuffer<uint32_t>* Make(const MemLabelId& label)
    {
        return new dynamic_ringbuffer<uint32_t>(kCapacity, kCapacity, label);
    }
};

template <typename Ring>
class RingbufferVariant : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        ring.reset(Maker<Ring>::Make(customLabel));
    }
    void TearDown() override
    {
        ring.reset();
        ContainerTest::TearDown();
    }

    // Writes `count` consecutive values from `next` through write_ptr, in as many chunks as the
    // storage grants; returns how many went in.
    size_t Write(size_t count)
    {
        size_t written = 0;
        while (written < count)
        {
            size_t granted = count - written;
            uint32_t* slots = ring->write_ptr(granted);
            if (granted == 0)
                break;
            for (size_t i = 0; i < granted; ++i)
                slots[i] = next++;
            ring->write_commit(granted);
            written += granted;
        }
        return written;
    }

    std::unique_ptr<Ring> ring;
    uint32_t next = 0;
};

using Variants = testing::Types<StaticQueue, fixed_ringbuffer<uint32_t>, dynamic_ringbuffer<uint32_t>>;
TYPED_TEST_SUITE(RingbufferVariant, Variants);

TYPED_TEST(RingbufferVariant, NewBufferGrantsTheWholeCapacityToWriteAndNothingToRead)
{
    auto& ring = *this->ring;
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.capacity(), kCapacity);

    size_t count = kCapacity;
    uint32_t* readable = ring.read_ptr(count);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(readable, nullptr);
    count = 0;
    EXPECT_NE(ring.read_ptr(count), nullptr);

    count = kCapacity;
    uint32_t* writable = ring.write_ptr(count);
    EXPECT_EQ(count, kCapacity);
    EXPECT_NE(writable, nullptr);
}

// A full buffer grants nothing more; reading part of it frees exactly that many slots, and the next
// write is split at the end of the storage, the remainder starting again at the first slot.
TYPED_TEST(RingbufferVariant, WritesWrapAroundTheEndOfTheStorage)
{
    auto& ring = *this->ring;
    ASSERT_EQ(this->Write(kCapacity + 5), kCapacity);
    EXPECT_EQ(ring.size(), kCapacity);
    size_t count = 1;
    ring.write_ptr(count);
    EXPECT_EQ(count, 0u);

    count = 10;
    uint32_t* first = ring.read_ptr(count);
    ASSERT_EQ(count, 10u);
    EXPECT_EQ(first[0], 0u);
    ring.read_commit(10);
    EXPECT_EQ(ring.size(), kCapacity - 10);

    count = kCapacity;
    uint32_t* slots = ring.write_ptr(count);
    EXPECT_EQ(count, 10u) << "free slots start at the first slot again";
    EXPECT_EQ(slots, first);
    ASSERT_EQ(this->Write(12), 10u);

    // The oldest six end the storage; the newer ten follow from its first slot.
    count = kCapacity;
    uint32_t* rest = ring.read_ptr(count);
    ASSERT_EQ(count, 6u);
    EXPECT_EQ(rest[0], 10u);
    ring.read_commit(6);
    count = kCapacity;
    rest = ring.read_ptr(count);
    ASSERT_EQ(count, 10u);
    EXPECT_EQ(rest, first);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(rest[i], 16u + i);
    ring.read_commit(10);
    EXPECT_TRUE(ring.empty());
}

TYPED_TEST(RingbufferVariant, QueueOperationsKeepOrderAcrossTheWrap)
{
    auto& ring = *this->ring;
    std::vector<uint32_t> source(kCapacity + 3);
    for (uint32_t i = 0; i < source.size(); ++i)
        source[i] = 100 + i;

    // push_range stops at the free space and reports it.
    EXPECT_EQ(ring.push_range(source.begin(), source.begin() + 5), 5u);
    EXPECT_EQ(ring.push_range(source.begin() + 5, source.end()), kCapacity - 5);
    EXPECT_FALSE(ring.push_back(1)) << "a full buffer has no slot";
    EXPECT_EQ(ring.size(), kCapacity);
    ASSERT_NE(ring.front_ptr(), nullptr);
    EXPECT_EQ(ring.front(), 100u) << "a refused push leaves the buffer unchanged";

    uint32_t value = 0;
    ASSERT_TRUE(ring.pop_front(value));
    EXPECT_EQ(value, 100u);
    EXPECT_EQ(ring.pop_range(size_t(3)), 3u);
    EXPECT_TRUE(ring.push_back(7));
    EXPECT_TRUE(ring.push_back(8));

    // Twelve old values end the storage, the two new ones wrapped to its start.
    std::vector<uint32_t> out(kCapacity + 4, 0xDEADu);
    EXPECT_EQ(ring.pop_range(out.begin(), out.end()), kCapacity - 2);
    for (size_t i = 0; i < kCapacity - 4; ++i)
        EXPECT_EQ(out[i], 104u + i);
    EXPECT_EQ(out[kCapacity - 4], 7u);
    EXPECT_EQ(out[kCapacity - 3], 8u);
    EXPECT_EQ(out[kCapacity - 2], 0xDEADu) << "slots past the popped count stay untouched";
    EXPECT_TRUE(ring.empty());
}

TYPED_TEST(RingbufferVariant, EmptyBufferPopsNothingAndLeavesTheTargetAlone)
{
    auto& ring = *this->ring;
    EXPECT_EQ(ring.front_ptr(), nullptr);
    uint32_t value = 0xDEADu;
    EXPECT_FALSE(ring.pop_front(value));
    EXPECT_EQ(value, 0xDEADu);
    std::vector<uint32_t> out(4, 0xDEADu);
    EXPECT_EQ(ring.pop_range(out.begin(), out.end()), 0u);
    EXPECT_EQ(ring.pop_range(size_t(4)), 0u);
    EXPECT_EQ(out, std::vector<uint32_t>(4, 0xDEADu));

    ASSERT_TRUE(ring.push_back(5));
    EXPECT_EQ(ring.pop_range(out.begin(), out.begin()), 0u) << "an empty target range takes nothing";
    EXPECT_EQ(ring.size(), 1u);
    EXPECT_EQ(out, std::vector<uint32_t>(4, 0xDEADu));
}

class FixedRingbuffer : public ContainerTest
{
};

// Random chunks through a ring of odd capacity, checked against a deque: every slot position and
// every split at the end of the storage is visited many times.
TEST_F(FixedRingbuffer, RandomChunksMatchAPlainQueue)
{
    fixed_ringbuffer<uint32_t> ring(61, customLabel);
    std::deque<uint32_t> reference;
    std::mt19937 random(1234567);
    std::uniform_int_distribution<size_t> chunk(0, 70);
    uint32_t next = 0;
    std::vector<uint32_t> buffer(70);
    for (int round = 0; round < 5000; ++round)
    {
        const size_t pushCount = chunk(random);
        for (size_t i = 0; i < pushCount; ++i)
            buffer[i] = next + uint32_t(i);
        const size_t pushed = ring.push_range(buffer.begin(), buffer.begin() + pushCount);
        ASSERT_EQ(pushed, std::min(pushCount, 61 - reference.size()));
        reference.insert(reference.end(), buffer.begin(), buffer.begin() + pushed);
        next += uint32_t(pushed);

        const size_t popCount = chunk(random);
        const size_t popped = ring.pop_range(buffer.begin(), buffer.begin() + popCount);
        ASSERT_EQ(popped, std::min(popCount, reference.size()));
        for (size_t i = 0; i < popped; ++i)
        {
            ASSERT_EQ(buffer[i], reference.front());
            reference.pop_front();
        }
        ASSERT_EQ(ring.size(), reference.size());
    }
}

TEST_F(FixedRingbuffer, ZeroCapacityGrantsNothing)
{
    fixed_ringbuffer<uint32_t> ring(0, customLabel);
    size_t count = 4;
    ring.write_ptr(count);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(ring.push_back(1));
    EXPECT_EQ(ring.front_ptr(), nullptr);
}

class DynamicRingbuffer : public ContainerTest
{
};

// Continuous writing doubles the newest node until the total reaches the maximum: exactly at the
// maximum when the steps meet it, otherwise above it by less than the last step.
TEST_F(DynamicRingbuffer, GrowthStopsAtTheMaximum)
{
    const struct
    {
        size_t initial;
        size_t maximum;
        size_t stopsAt;
    } cases[] = {{4, 28, 28}, {4, 20, 28}, {4, 4, 4}, {3, 10, 19}, {0, 3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << " growing to " << c.maximum);
        dynamic_ringbuffer<uint32_t> ring(c.initial, c.maximum, customLabel);
        uint32_t value = 0;
        while (ring.push_back(value))
            ++value;
        EXPECT_EQ(value, c.stopsAt);
        EXPECT_EQ(ring.capacity(), c.stopsAt);
        EXPECT_EQ(ring.size(), c.stopsAt);
        for (uint32_t i = 0; i < value; ++i)
        {
            uint32_t read = 0;
            ASSERT_TRUE(ring.pop_front(read));
            ASSERT_EQ(read, i);
        }
        EXPECT_TRUE(ring.empty());
    }
}

// The consumer frees every node it has left: after reading a full chain, only the newest node
// remains, and its blocks are the only ones under the label.
TEST_F(DynamicRingbuffer, ReadingFreesExhaustedNodes)
{
    dynamic_ringbuffer<uint32_t> ring(4, 28, customLabel);
    std::vector<uint32_t> values(28);
    for (uint32_t i = 0; i < values.size(); ++i)
        values[i] = i;
    ASSERT_EQ(ring.push_range(values.begin(), values.end()), 28u);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 6u) << "three nodes, each with its element block";

    std::vector<uint32_t> out(28);
    EXPECT_EQ(ring.pop_range(out.begin(), out.end()), 28u);
    EXPECT_EQ(out, values);
    EXPECT_EQ(ring.capacity(), 16u);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 2u);

    // Once the chain has shrunk, a full newest node grows it again.
    ASSERT_EQ(ring.push_range(values.begin(), values.end()), 28u);
    EXPECT_EQ(ring.capacity(), 16u + 28u) << "the old node, then one node capped at the maximum";
}
} // namespace
