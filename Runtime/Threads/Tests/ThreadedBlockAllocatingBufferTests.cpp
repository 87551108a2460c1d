#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ThreadedBlockAllocatingBuffer.h"

namespace
{
using std::chrono::seconds;

// The owner's block callbacks: blocks come from the engine heap, and every size is recorded.
std::mutex s_BlocksMutex;
std::vector<uint32_t> s_AllocatedSizes;
std::vector<uint32_t> s_FreedSizes;

void* AllocateBlock(uint32_t size)
{
    std::lock_guard<std::mutex> lock(s_BlocksMutex);
    s_AllocatedSizes.push_back(size);
    return OXLEN_MALLOC_ALIGNED(kMemUtility, size, 64);
}

void FreeBlock(void* block, uint32_t size)
{
    std::lock_guard<std::mutex> lock(s_BlocksMutex);
    s_FreedSizes.push_back(size);
    OXLEN_FREE(kMemUtility, block);
}

class ThreadedBlockAllocatingBufferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_AllocatedSizes.clear();
        s_FreedSizes.clear();
    }
};

std::atomic<int> s_IdleCalls{0};
void CountIdle(ThreadedStreamBuffer&)
{
    s_IdleCalls.fetch_add(1);
}

std::atomic<int> s_WriterSleeps{0};
void CountWriterWait(int sleeping)
{
    if (sleeping != 0)
        s_WriterSleeps.fetch_add(1);
}

TEST_F(ThreadedBlockAllocatingBufferTest, ValueLargerThanTheMinimumGetsABlockOfExactlyItsSize)
{
    {
        ThreadedBlockAllocatingBuffer buffer;
        buffer.CreateBlockAllocating(256, &AllocateBlock, &FreeBlock);
        EXPECT_EQ(buffer.GetMaxNonStreamSize(), 128);
        buffer.SetReadOnly(false);
        buffer.WriteValueType<uint32_t>(1);
        memset(buffer.GetWriteDataPointer(1000, 4), 0xAB, 1000);
        buffer.WriteValueType<uint32_t>(2);
        buffer.WriteSubmitData();
        EXPECT_EQ(s_AllocatedSizes, (std::vector<uint32_t>{256, 1000, 256}));

        EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 1u);
        const uint8_t* large = static_cast<const uint8_t*>(buffer.GetReadDataPointer(1000, 4));
        EXPECT_EQ(large[0], 0xAB);
        EXPECT_EQ(large[999], 0xAB);
        EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 2u);
        EXPECT_FALSE(buffer.HasDataToRead());
        EXPECT_TRUE(s_FreedSizes.empty()) << "blocks stay until a reset";
    }
    EXPECT_EQ(s_FreedSizes, s_AllocatedSizes);
}

TEST_F(ThreadedBlockAllocatingBufferTest, ResetFreesEveryBlockAndStartsAnEmptyStream)
{
    ThreadedBlockAllocatingBuffer buffer;
    buffer.CreateBlockAllocating(64, &AllocateBlock, &FreeBlock);
    buffer.SetReadOnly(false);
    for (uint32_t i = 0; i < 40; ++i)
        buffer.WriteValueType<uint64_t>(i);
    buffer.WriteSubmitData();
    EXPECT_EQ(buffer.ReadValueType<uint64_t>(), 0u);
    EXPECT_EQ(s_AllocatedSizes.size(), 5u) << "eight values per block";

    buffer.ResetBlockAllocating();
    EXPECT_EQ(s_FreedSizes, s_AllocatedSizes);
    EXPECT_FALSE(buffer.HasDataToRead());
    buffer.WriteValueType<uint64_t>(99);
    buffer.WriteSubmitData();
    EXPECT_EQ(buffer.ReadValueType<uint64_t>(), 99u);
}

// The writer allocates where a ring would wait, so a slow reader never holds it up; the reader
// follows block by block, including values larger than the minimum block size.
TEST_F(ThreadedBlockAllocatingBufferTest, LongStreamCrossesBlocksIntactWithoutTheWriterWaiting)
{
    s_WriterSleeps = 0;
    RunWithDeadline(seconds(60),
                    []
                    {
                        constexpr uint32_t kValues = 30000;
                        const uint32_t alignments[] = {1, 4, 8, 16, 64};
                        ThreadedBlockAllocatingBuffer buffer;
                        buffer.CreateBlockAllocating(1024, &AllocateBlock, &FreeBlock);
                        buffer.SetWriterWaitHook(&CountWriterWait);
                        buffer.SetReadOnly(false);
                        std::thread writer(
                            [&]
                            {
                                std::mt19937 random(7);
                                for (uint32_t n = 0; n < kValues; ++n)
                                {
                                    const uint32_t size = 1 + random() % 1500;
                                    const uint32_t alignment = alignments[random() % 5];
                                    uint8_t* out = static_cast<uint8_t*>(buffer.GetWriteDataPointer(size, alignment));
                                    for (uint32_t i = 0; i < size; ++i)
                                        out[i] = uint8_t(n + i);
                                    if (random() % 4 == 0)
                                        buffer.WriteSubmitData();
                                }
                                buffer.WriteSubmitData();
                            });
                        std::mt19937 random(7);
                        uint32_t firstWrong = kValues;
                        for (uint32_t n = 0; n < kValues; ++n)
                        {
                            const uint32_t size = 1 + random() % 1500;
                            const uint32_t alignment = alignments[random() % 5];
                            random();
                            const uint8_t* in = static_cast<const uint8_t*>(buffer.GetReadDataPointer(size, alignment));
                            if (reinterpret_cast<uintptr_t>(in) % alignment != 0 && firstWrong == kValues)
                                firstWrong = n;
                            for (uint32_t i = 0; i < size && firstWrong == kValues; ++i)
                            {
                                if (in[i] != uint8_t(n + i))
                                    firstWrong = n;
                            }
                            buffer.ReadReleaseData();
                        }
                        writer.join();
                        EXPECT_EQ(firstWrong, kValues);
                        EXPECT_EQ(s_WriterSleeps.load(), 0);
                    });
}

// A reader waiting for the first block hears a wake request through its idle hook and goes on
// waiting until a block comes.
TEST_F(ThreadedBlockAllocatingBufferTest, WakeRequestReachesTheIdleHookOfAReaderBetweenBlocks)
{
    s_IdleCalls = 0;
    RunWithDeadline(seconds(30),
                    []
                    {
                        ThreadedBlockAllocatingBuffer buffer;
                        buffer.CreateBlockAllocating(256, &AllocateBlock, &FreeBlock);
                        buffer.SetReaderIdleHook(&CountIdle);
                        std::atomic<bool> done{false};
                        uint32_t received = 0;
                        std::thread reader(
                            [&]
                            {
                                received = buffer.ReadValueType<uint32_t>();
                                done = true;
                            });
                        buffer.WakeConsumerThread();
                        while (s_IdleCalls.load() == 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        EXPECT_FALSE(done.load()) << "a wake request is no block";
                        buffer.SetReadOnly(false);
                        buffer.WriteValueType<uint32_t>(5);
                        buffer.WriteSubmitData();
                        reader.join();
                        EXPECT_EQ(received, 5u);
                    });
}

TEST_F(ThreadedBlockAllocatingBufferTest, WritingToTheClosedStreamIsFatal)
{
    const struct
    {
        bool openFirst;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases)
    {
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to the console
                ThreadedBlockAllocatingBuffer buffer;
                buffer.CreateBlockAllocating(256, &AllocateBlock, &FreeBlock);
                if (c.openFirst)
                {
                    buffer.SetReadOnly(false);
                    buffer.WriteValueType<uint32_t>(1);
                    buffer.SetReadOnly(true);
                }
                buffer.WriteValueType<uint32_t>(2);
                exit(0);
            },
            testing::KilledBySignal(SIGTRAP), "Not allowed to write to a readonly ThreadedBlockAllocatingBuffer");
    }
}
} // namespace
