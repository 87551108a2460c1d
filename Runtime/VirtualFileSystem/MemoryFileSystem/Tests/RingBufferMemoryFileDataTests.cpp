// The ring store between a producer and a consumer: the consumer reads what the producer wrote,
// waiting or not, and the producer is held to the block budget unless the store may grow.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileSystemTestSupport.h"

namespace
{
constexpr uint64_t kRingBlock = 64;

RingBufferMemoryFileData* MakeRing(bool growable)
{
    RingBufferMemoryFileData* ring = OXLEN_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetBlockSize(kRingBlock);
    ring->SetGrowable(growable);
    return ring;
}

struct Producer
{
    RingBufferMemoryFileData* ring;
    const std::vector<uint8_t>* source;
};

// Writes in odd pieces, then ends the stream.
void* Produce(void* data)
{
    Producer* producer = static_cast<Producer*>(data);
    const std::vector<uint8_t>& source = *producer->source;
    for (size_t at = 0; at < source.size();)
    {
        const size_t count = std::min<size_t>(23, source.size() - at);
        at += size_t(producer->ring->Write(0, count, source.data() + at));
    }
    producer->ring->NotifyWriteDone();
    return nullptr;
}

// Reads in pieces of another size, giving each piece back once read.
std::vector<uint8_t> Consume(RingBufferMemoryFileData& ring, size_t expected)
{
    std::vector<uint8_t> received;
    std::vector<uint8_t> piece(41);
    while (received.size() < expected)
    {
        const uint64_t count = ring.Read(received.size(), piece.size(), piece.data());
        if (count == 0)
            break;
        received.insert(received.end(), piece.begin(), piece.begin() + ptrdiff_t(count));
        ring.ConsumeReadBytes(received.size());
    }
    return received;
}

TEST(RingBufferMemoryFileData, ABlockingConsumerReadsEverythingABlockingProducerWrote)
{
    RingBufferMemoryFileData* ring = MakeRing(false);
    ring->SetBlocking(true);
    const std::vector<uint8_t> source = CountingBytes(5000);
    Producer producer{ring, &source};
    Thread thread;
    ASSERT_TRUE(thread.Run(&Produce, &producer, 0));
    EXPECT_EQ(Consume(*ring, source.size()), source);
    thread.WaitForExit(false);
    EXPECT_EQ(ring->Size(), source.size());
    ring->Release();
}

TEST(RingBufferMemoryFileData, ANonBlockingProducerStopsAtTheBudgetAndGoesOnInRecycledBlocks)
{
    RingBufferMemoryFileData* ring = MakeRing(false);
    const std::vector<uint8_t> source = CountingBytes(6 * kRingBlock);
    const uint64_t budget = RingBufferMemoryFileData::kDefaultMaxAllocatedBlocks * kRingBlock;
    ASSERT_EQ(ring->Write(0, source.size(), source.data()), budget);
    std::vector<uint8_t> front(2 * kRingBlock);
    ASSERT_EQ(ring->Read(0, front.size(), front.data()), front.size());
    ring->ConsumeReadBytes(front.size());
    // Given-back bytes are gone.
    EXPECT_EQ(ring->Read(0, 1, front.data()), 0u);
    EXPECT_EQ(ring->Write(0, source.size() - budget, source.data() + budget), source.size() - budget);
    ring->NotifyWriteDone();
    std::vector<uint8_t> rest(source.size() - front.size());
    EXPECT_EQ(ring->Read(front.size(), rest.size(), rest.data()), rest.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), source.begin() + ptrdiff_t(front.size())));
    ring->Release();
}

TEST(RingBufferMemoryFileData, AGrowableStoreTakesMoreThanTheBudget)
{
    RingBufferMemoryFileData* ring = MakeRing(true);
    const std::vector<uint8_t> source = CountingBytes(10 * kRingBlock + 5);
    EXPECT_EQ(ring->Write(0, source.size(), source.data()), source.size());
    // The last block becomes readable only when writing is done; afterwards a blocking read of
    // more than there is returns what there is.
    ring->SetBlocking(true);
    ring->NotifyWriteDone();
    std::vector<uint8_t> all(source.size() + 100);
    EXPECT_EQ(ring->Read(0, all.size(), all.data()), source.size());
    all.resize(source.size());
    EXPECT_EQ(all, source);
    EXPECT_EQ(ring->Write(0, 1, source.data()), 0u);
    ring->Release();
}
} // namespace
