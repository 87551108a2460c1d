// The snapshot's byte streams: the serialize buffer's flushes and the ring reader's results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr std::chrono::seconds kSerializeDeadline(60);

struct Flushes
{
    std::vector<std::string> chunks;
};

void RecordFlush(const void* data, size_t size, void* userData)
{
    static_cast<Flushes*>(userData)->chunks.emplace_back(static_cast<const char*>(data), size);
}
} // namespace

TEST(BufferSerializeState, FlushesEachFullBufferAndThePartialOneOnRequest)
{
    MemoryManager::InitializeMemoryLazily();
    Flushes flushes;
    BufferSerializeState state(8, kMemProfiler, &RecordFlush, &flushes);
    state.WriteToBuffer(uint32_t(0x04030201));
    EXPECT_TRUE(flushes.chunks.empty());
    state.WriteToBuffer(uint32_t(0x08070605)); // exactly full
    ASSERT_EQ(flushes.chunks.size(), 1u);
    EXPECT_EQ(flushes.chunks[0], std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    state.WriteToBufferArray("abcdefghijk", 11);
    ASSERT_EQ(flushes.chunks.size(), 2u);
    EXPECT_EQ(flushes.chunks[1], "abcdefgh");
    state.FlushBuffer();
    ASSERT_EQ(flushes.chunks.size(), 3u);
    EXPECT_EQ(flushes.chunks[2], "ijk");
    // Nothing buffered: nothing to hand on.
    state.FlushBuffer();
    EXPECT_EQ(flushes.chunks.size(), 3u);
    EXPECT_EQ(state.GetTotalBytesWritten(), 19u);

    BufferSerializeState discarding(4, kMemProfiler, nullptr, nullptr);
    discarding.WriteToBufferArray("0123456789", 10);
    discarding.FlushBuffer();
    EXPECT_EQ(discarding.GetTotalBytesWritten(), 10u);
}

TEST(BufferDeserializeState, ReadsAStreamThatWrapsTheRingManyTimes)
{
    MemoryManager::InitializeMemoryLazily();
    std::mt19937 random(7);
    std::string source(300001, '\0');
    for (char& c : source)
        c = static_cast<char>(random());
    RunWithDeadline(kSerializeDeadline,
                    [&]
                    {
                        BufferDeserializeState ring(997, kMemProfiler);
                        std::thread producer(
                            [&]
                            {
                                std::mt19937 sizes(11);
                                size_t sent = 0;
                                while (sent < source.size())
                                {
                                    const size_t step = std::min<size_t>(1 + sizes() % 1500, source.size() - sent);
                                    sent += ring.Write(source.data() + sent, step);
                                    if (sent < source.size())
                                        std::this_thread::yield();
                                }
                                ring.Finish();
                            });
                        std::string received;
                        std::mt19937 sizes(13);
                        uint32_t word = 0;
                        EXPECT_EQ(ring.ReadFromBuffer(word), BufferDeserializeState::kReadComplete);
                        received.append(reinterpret_cast<const char*>(&word), sizeof(word));
                        std::vector<char> buffer(4000);
                        while (received.size() < source.size())
                        {
                            const size_t step = std::min<size_t>(1 + sizes() % 4000, source.size() - received.size());
                            if (ring.ReadFromBufferArray(buffer.data(), step) != BufferDeserializeState::kReadComplete)
                            {
                                ADD_FAILURE() << "read failed at " << received.size();
                                break;
                            }
                            received.append(buffer.data(), step);
                        }
                        // The producer finished: one more byte is a short read.
                        char extra = 0;
                        producer.join();
                        EXPECT_EQ(ring.ReadFromBufferArray(&extra, 1), BufferDeserializeState::kReadShort);
                        EXPECT_TRUE(received == source);
                        EXPECT_EQ(ring.GetReadCounter(), source.size());
                    });
}

TEST(BufferDeserializeState, AShortReadConsumesWhatCame)
{
    MemoryManager::InitializeMemoryLazily();
    BufferDeserializeState ring(64, kMemProfiler);
    ASSERT_EQ(ring.Write("abc", 3), 3u);
    // A full ring takes only what fits.
    EXPECT_EQ(ring.Write(std::string(100, 'x').data(), 100), 61u);
    ring.Finish();
    char bytes[80];
    EXPECT_EQ(ring.ReadFromBufferArray(bytes, sizeof(bytes)), BufferDeserializeState::kReadShort);
    EXPECT_EQ(ring.GetReadCounter(), 64u);
}

TEST(BufferDeserializeState, InvalidateCancelsAWaitingReaderWithoutConsumingMore)
{
    MemoryManager::InitializeMemoryLazily();
    RunWithDeadline(kSerializeDeadline,
                    [&]
                    {
                        BufferDeserializeState ring(64, kMemProfiler);
                        ASSERT_EQ(ring.Write("ab", 2), 2u);
                        std::atomic<int> result{-1};
                        std::thread reader(
                            [&]
                            {
                                char bytes[8];
                                result = ring.ReadFromBufferArray(bytes, sizeof(bytes));
                            });
                        // The reader takes the two bytes, then waits for more.
                        while (ring.GetReadCounter() != 2)
                            std::this_thread::yield();
                        ring.Invalidate();
                        reader.join();
                        EXPECT_EQ(result.load(), BufferDeserializeState::kReadInvalid);

                        // Once invalid, a read returns at once and bytes stay unread.
                        ASSERT_EQ(ring.Write("cd", 2), 2u);
                        char byte = 0;
                        EXPECT_EQ(ring.ReadFromBuffer(byte), BufferDeserializeState::kReadInvalid);
                        EXPECT_EQ(ring.GetReadCounter(), 2u);
                    });
}

TEST(BufferDeserializeState, ReadsLengthPrefixedStrings)
{
    MemoryManager::InitializeMemoryLazily();
    BufferDeserializeState ring(64, kMemProfiler);
    const uint32_t length = 5;
    ASSERT_EQ(ring.Write(&length, 4), 4u);
    ASSERT_EQ(ring.Write("hello", 5), 5u);
    const uint32_t tooLong = 9;
    ASSERT_EQ(ring.Write(&tooLong, 4), 4u);
    ASSERT_EQ(ring.Write("abc", 3), 3u);
    ring.Finish();
    char* text = ring.ReadFromBufferAndAllocateString(kMemProfiler);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hello");
    OXLEN_FREE(kMemProfiler, text);
    EXPECT_EQ(ring.ReadFromBufferAndAllocateString(kMemProfiler), nullptr);
}
