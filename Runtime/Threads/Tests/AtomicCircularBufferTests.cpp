#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

namespace
{
using std::chrono::seconds;

// Writes a record of `length` bytes counting up from `first` and publishes it.
bool Write(MultiWriterSingleReaderAtomicCircularBuffer& ring, int length, uint8_t first)
{
    AtomicCircularBufferHandle record = ring.ReserveSpaceForData(length);
    if (record == nullptr)
        return false;
    std::vector<uint8_t> bytes(length);
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    ring.CopyDataAndMakeAvailableForRead(record, bytes.data(), 0, length);
    return true;
}

std::vector<uint8_t> Read(MultiWriterSingleReaderAtomicCircularBuffer& ring)
{
    std::vector<uint8_t> bytes(ring.GetNextPayloadSize());
    EXPECT_TRUE(ring.ReadNextPayload(bytes.data(), static_cast<int32_t>(bytes.size())));
    return bytes;
}

std::vector<uint8_t> CountingBytes(int length, uint8_t first)
{
    std::vector<uint8_t> bytes(length);
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

TEST(AtomicCircularBuffer, EmptyRingHasNothingToRead)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    uint8_t byte = 0;
    EXPECT_EQ(ring.GetNextPayloadSize(), 0);
    EXPECT_FALSE(ring.ReadNextPayload(&byte, 1));
}

TEST(AtomicCircularBuffer, RecordTakesLengthWordAndPayloadRoundedToFourBytes)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    char* first = static_cast<char*>(ring.ReserveSpaceForData(8));
    char* second = static_cast<char*>(ring.ReserveSpaceForData(5));
    char* third = static_cast<char*>(ring.ReserveSpaceForData(0));
    EXPECT_EQ(second - first, 12);
    EXPECT_EQ(third - second, 12);
}

TEST(AtomicCircularBuffer, RecordsReadBackInOrder)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    ASSERT_TRUE(Write(ring, 8, 10));
    ASSERT_TRUE(Write(ring, 3, 50));
    EXPECT_EQ(ring.GetNextPayloadSize(), 8);
    EXPECT_EQ(Read(ring), CountingBytes(8, 10));
    EXPECT_EQ(Read(ring), CountingBytes(3, 50));
    EXPECT_EQ(ring.GetNextPayloadSize(), 0);
}

TEST(AtomicCircularBuffer, PayloadCrossingTheBufferEndReadsBackIntact)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    // Move both offsets to 48, then write a record that wraps.
    ASSERT_TRUE(Write(ring, 44, 0));
    Read(ring);
    ASSERT_TRUE(Write(ring, 24, 100));
    EXPECT_EQ(Read(ring), CountingBytes(24, 100));
}

TEST(AtomicCircularBuffer, PartsCopiedAtOffsetsAcrossTheEndReadBackIntact)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    ASSERT_TRUE(Write(ring, 52, 0));
    Read(ring);
    // The record starts at offset 56: its payload starts at 60 and wraps after 4 bytes.
    AtomicCircularBufferHandle record = ring.ReserveSpaceForData(12);
    ASSERT_NE(record, nullptr);
    const std::vector<uint8_t> bytes = CountingBytes(12, 7);
    ring.CopyDataToBuffer(record, bytes.data() + 8, 8, 4);
    ring.CopyDataToBuffer(record, bytes.data(), 0, 8);
    ring.CopyDataAndMakeAvailableForRead(record, nullptr, 0, 0);
    EXPECT_EQ(Read(ring), bytes);
}

TEST(AtomicCircularBuffer, ReadingIntoASmallerDestinationTruncatesAndConsumes)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    ASSERT_TRUE(Write(ring, 8, 1));
    ASSERT_TRUE(Write(ring, 4, 9));
    uint8_t bytes[8] = {};
    EXPECT_TRUE(ring.ReadNextPayload(bytes, 3));
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(Read(ring), CountingBytes(4, 9));
}

// Full rings never look empty: a record may not end at the read offset.
TEST(AtomicCircularBuffer, RecordEndingAtTheReadOffsetIsRefused)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    ASSERT_TRUE(Write(ring, 28, 0)); // 0..32
    Read(ring);                      // read offset 32
    ASSERT_TRUE(Write(ring, 28, 0)); // 32..64, wraps to 0
    EXPECT_EQ(ring.ReserveSpaceForData(28), nullptr) << "0..32 would end at the read offset";
    EXPECT_NE(ring.ReserveSpaceForData(24), nullptr);
}

TEST(AtomicCircularBuffer, RecordEndingAtTheBufferEndIsRefusedWhileTheReadOffsetIsZero)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    ASSERT_TRUE(Write(ring, 28, 0)); // 0..32
    EXPECT_EQ(ring.ReserveSpaceForData(28), nullptr);
    EXPECT_NE(ring.ReserveSpaceForData(24), nullptr);
}

TEST(AtomicCircularBuffer, RecordAsLargeAsTheRingIsRefused)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    EXPECT_NE(ring.ReserveSpaceForData(56), nullptr);
    MultiWriterSingleReaderAtomicCircularBuffer other(64);
    EXPECT_EQ(other.ReserveSpaceForData(57), nullptr);
    EXPECT_EQ(other.ReserveSpaceForData(-1), nullptr);
    // Near the end of the ring a record longer than the ring would wrap past the reader.
    ASSERT_TRUE(Write(other, 48, 0));
    Read(other);
    ASSERT_TRUE(Write(other, 0, 0));
    Read(other); // offsets at 56
    EXPECT_EQ(other.ReserveSpaceForData(68), nullptr);
}

TEST(AtomicCircularBuffer, SizeThatIsNotAPowerOfTwoRefusesEveryRecord)
{
    LogCapture log;
    log.Expect(LogType_Error, "MultiWriterSingleReaderAtomicCircularBuffer: size 48 is not a power of two");
    MultiWriterSingleReaderAtomicCircularBuffer ring(48);
    EXPECT_EQ(ring.ReserveSpaceForData(4), nullptr);
    EXPECT_EQ(ring.GetNextPayloadSize(), 0);
}

TEST(AtomicCircularBuffer, CopyOutsideTheRecordIsRefused)
{
    LogCapture log;
    log.Expect(LogType_Error,
               "MultiWriterSingleReaderAtomicCircularBuffer: 8 bytes at offset 4 do not fit a record of 8 bytes");
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    AtomicCircularBufferHandle first = ring.ReserveSpaceForData(8);
    AtomicCircularBufferHandle second = ring.ReserveSpaceForData(4);
    const std::vector<uint8_t> secondBytes = CountingBytes(4, 30);
    ring.CopyDataToBuffer(second, secondBytes.data(), 0, 4);
    const std::vector<uint8_t> bytes(8, 0xEE);
    ring.CopyDataToBuffer(first, bytes.data(), 4, 8);
    ring.CopyDataAndMakeAvailableForRead(first, nullptr, 0, 0);
    ring.CopyDataAndMakeAvailableForRead(second, nullptr, 0, 0);
    Read(ring);
    EXPECT_EQ(Read(ring), secondBytes);
}

// Records become readable in reservation order: B, published first, waits for A.
TEST(AtomicCircularBuffer, RecordsPublishInReservationOrder)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        MultiWriterSingleReaderAtomicCircularBuffer ring(64);
                        AtomicCircularBufferHandle a = ring.ReserveSpaceForData(4);
                        AtomicCircularBufferHandle b = ring.ReserveSpaceForData(4);
                        const std::vector<uint8_t> aBytes = CountingBytes(4, 1);
                        const std::vector<uint8_t> bBytes = CountingBytes(4, 5);
                        std::atomic<bool> bPublished{false};
                        std::thread writerB(
                            [&]
                            {
                                ring.CopyDataAndMakeAvailableForRead(b, bBytes.data(), 0, 4);
                                bPublished.store(true);
                            });
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        EXPECT_EQ(ring.GetNextPayloadSize(), 0);
                        EXPECT_FALSE(bPublished.load());
                        ring.CopyDataAndMakeAvailableForRead(a, aBytes.data(), 0, 4);
                        writerB.join();
                        EXPECT_EQ(Read(ring), aBytes);
                        EXPECT_EQ(Read(ring), bBytes);
                    });
}

// Writers push records of random lengths (fixed seeds) while one reader drains the ring; the
// reader must see every writer's records intact and in the order that writer wrote them.
TEST(AtomicCircularBufferStress, ManyWritersOneReader)
{
    constexpr int kWriters = 4;
    constexpr int kRecordsPerWriter = 5000;
    RunWithDeadline(seconds(60),
                    []
                    {
                        MultiWriterSingleReaderAtomicCircularBuffer ring(1024);
                        std::vector<std::thread> writers;
                        for (int w = 0; w < kWriters; ++w)
                        {
                            writers.emplace_back(
                                [&, w]
                                {
                                    std::mt19937 random(7 + w);
                                    for (uint32_t i = 0; i < kRecordsPerWriter;)
                                    {
                                        const int length = 8 + random() % 60;
                                        AtomicCircularBufferHandle record = ring.ReserveSpaceForData(length);
                                        if (record == nullptr)
                                        {
                                            std::this_thread::yield();
                                            continue;
                                        }
                                        std::vector<uint8_t> bytes(length);
                                        const uint32_t header[2] = {static_cast<uint32_t>(w), i};
                                        memcpy(bytes.data(), header, sizeof(header));
                                        for (int b = 8; b < length; ++b)
                                            bytes[b] = static_cast<uint8_t>(i + b);
                                        ring.CopyDataAndMakeAvailableForRead(record, bytes.data(), 0, length);
                                        ++i;
                                    }
                                });
                        }

                        std::vector<uint32_t> next(kWriters, 0);
                        int faults = 0;
                        int received = 0;
                        std::vector<uint8_t> bytes(128);
                        while (received < kWriters * kRecordsPerWriter)
                        {
                            const int length = ring.GetNextPayloadSize();
                            if (length == 0)
                            {
                                std::this_thread::yield();
                                continue;
                            }
                            ASSERT_TRUE(ring.ReadNextPayload(bytes.data(), static_cast<int32_t>(bytes.size())));
                            uint32_t header[2];
                            memcpy(header, bytes.data(), sizeof(header));
                            if (header[0] >= kWriters || header[1] != next[header[0]]++)
                                ++faults;
                            for (int b = 8; b < length; ++b)
                                faults += bytes[b] != static_cast<uint8_t>(header[1] + b);
                            ++received;
                        }
                        for (std::thread& writer : writers)
                            writer.join();
                        EXPECT_EQ(faults, 0);
                        EXPECT_EQ(ring.GetNextPayloadSize(), 0);
                    });
}
} // namespace
