#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <random>
#include <unistd.h>
#include <vector>

#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// Reaches the buffer size, which the interface shows only in the non-growable modes.
class InspectedStream : public ThreadedStreamBuffer
{
public:
    using ThreadedStreamBuffer::ThreadedStreamBuffer;
    uint32_t StorageSize() const { return GetReaderBufferSize(); }
};

struct alignas(16) Value16
{
    uint8_t bytes[16];
};
struct alignas(64) Value64
{
    uint8_t bytes[64];
};

template <typename T>
T Pattern(uint8_t seed)
{
    T value;
    for (size_t i = 0; i < sizeof(value.bytes); ++i)
        value.bytes[i] = uint8_t(seed + i * 3);
    return value;
}

size_t OffsetIn(const ThreadedStreamBuffer& stream, const void* pointer)
{
    return static_cast<const char*>(pointer) - static_cast<const char*>(stream.GetBuffer());
}

// Every value takes a multiple of 4 bytes at its alignment, and the bytes read back unchanged
// through a read-only view of them.
TEST(ThreadedStreamBuffer, ValuesTakeWholeWordsAtTheirAlignment)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
    for (uint8_t i = 1; i <= 3; ++i)
    {
        stream.WriteValueType<uint8_t>(i);
        EXPECT_EQ(stream.GetCurrentSize(), 4u * i);
    }
    const Value16 value16 = Pattern<Value16>(16);
    void* at16 = stream.GetWriteDataPointer(sizeof(Value16), alignof(Value16));
    memcpy(at16, &value16, sizeof(value16));
    const Value64 value64 = Pattern<Value64>(64);
    void* at64 = stream.GetWriteDataPointer(sizeof(Value64), alignof(Value64));
    memcpy(at64, &value64, sizeof(value64));
    EXPECT_EQ(OffsetIn(stream, at16), 16u);
    EXPECT_EQ(OffsetIn(stream, at64), 64u);
    EXPECT_EQ(stream.GetCurrentSize(), 128u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.GetBuffer()) % 64, 0u);

    ThreadedStreamBuffer view(kMemUtility);
    view.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
    for (uint8_t i = 1; i <= 3; ++i)
        EXPECT_EQ(view.ReadValueType<uint8_t>(), i);
    const Value16 read16 = view.ReadValueType<Value16>();
    const Value64 read64 = view.ReadValueType<Value64>();
    EXPECT_EQ(memcmp(&read16, &value16, sizeof(value16)), 0);
    EXPECT_EQ(memcmp(&read64, &value64, sizeof(value64)), 0);
    EXPECT_FALSE(view.HasDataToRead());
}

TEST(ThreadedStreamBuffer, GrowableStorageStartsAt4096AndDoubles)
{
    InspectedStream stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
    EXPECT_EQ(stream.StorageSize(), 0u);
    const struct
    {
        uint32_t valueSize;
        uint32_t storageAfter;
    } steps[] = {{1, 4096}, {4092, 4096}, {4, 8192}, {8192, 16384}, {40000, 52292}};
    uint32_t written = 0;
    for (const auto& step : steps)
    {
        memset(stream.GetWriteDataPointer(step.valueSize, 4), 0x5A, step.valueSize);
        written += (step.valueSize + 3) & ~3u;
        EXPECT_EQ(stream.StorageSize(), step.storageAfter) << "after a value of " << step.valueSize;
        EXPECT_EQ(stream.GetCurrentSize(), written);
    }

    // The same thread reads back what it has submitted.
    stream.WriteSubmitData();
    EXPECT_TRUE(stream.HasDataToRead());
    const uint8_t* first = static_cast<const uint8_t*>(stream.GetReadDataPointer(4, 4));
    EXPECT_EQ(first[0], 0x5A);
}

TEST(ThreadedStreamBuffer, ReadOnlyViewHasDataUntilItsLastByteIsRead)
{
    const uint32_t words[] = {10, 20, 30, 40};
    ThreadedStreamBuffer view(kMemUtility);
    view.CreateReadOnly(words, sizeof(words));
    EXPECT_EQ(view.GetMaxNonStreamSize(), 2147483647);
    for (uint32_t word : words)
    {
        EXPECT_TRUE(view.HasDataToRead());
        EXPECT_EQ(view.ReadValueType<uint32_t>(), word);
    }
    EXPECT_FALSE(view.HasDataToRead());
}

TEST(ThreadedStreamBuffer, ThreadedDataIsReadableOnlyOnceSubmitted)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemUtility);
    EXPECT_EQ(stream.GetMaxNonStreamSize(), 512);
    EXPECT_EQ(stream.GetCurrentSize(), 1024u);
    stream.WriteValueType<uint64_t>(77);
    EXPECT_FALSE(stream.HasDataToRead());
    stream.WriteSubmitData();
    EXPECT_TRUE(stream.HasDataToRead());
    EXPECT_EQ(stream.ReadValueType<uint64_t>(), 77u);
    EXPECT_FALSE(stream.HasDataToRead());
}

void RecordEvent(const profiling::Marker*, uint16_t eventType, uint16_t, const ProfilerMarkerData*, void* events)
{
    static_cast<std::vector<uint16_t>*>(events)->push_back(eventType);
}

// The reader's marker spans every trip into the read handler, and only those.
TEST(ThreadedStreamBuffer, ReaderWaitMarkerSpansTheReadHandler)
{
    std::vector<uint16_t> events;
    profiling::Marker marker(profiling::Marker::kRecord, 16, "Test.StreamReaderWait", 0, nullptr, nullptr);
    profiling::Marker::Callback listener{&RecordEvent, &events, {nullptr}};
    marker.callbacks.store(&listener);

    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
    stream.SetReaderWaitMarker(&marker);
    stream.WriteValueType<uint32_t>(1);
    stream.WriteValueType<uint32_t>(2);
    stream.WriteSubmitData();
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 1u);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 2u) << "within the limit found the first time";
    EXPECT_EQ(events, (std::vector<uint16_t>{kOxlenProfilerMarkerEventTypeBegin, kOxlenProfilerMarkerEventTypeEnd}));
}

// One thread alternates between writing a batch and reading it back, so the writer never has to
// wait; values of random size and alignment keep crossing the end of the ring, where the writer
// and the reader must skip the same bytes.
TEST(ThreadedStreamBuffer, MixedAlignmentsReadBackAcrossTheWrap)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemUtility);
    const uint32_t alignments[] = {1, 2, 4, 8, 16, 32, 64};
    std::mt19937 writerRandom(99);
    std::mt19937 readerRandom(99);
    std::uniform_int_distribution<uint32_t> size(1, 48);
    std::uniform_int_distribution<size_t> alignment(0, 6);
    uint32_t written = 0;
    uint32_t read = 0;
    for (int batch = 0; batch < 2000; ++batch)
    {
        for (int i = 0; i < 4; ++i, ++written)
        {
            const uint32_t bytes = size(writerRandom);
            const uint32_t align = alignments[alignment(writerRandom)];
            uint8_t* out = static_cast<uint8_t*>(stream.GetWriteDataPointer(bytes, align));
            ASSERT_EQ(OffsetIn(stream, out) % align, 0u);
            for (uint32_t b = 0; b < bytes; ++b)
                out[b] = uint8_t(written * 131 + b);
        }
        stream.WriteSubmitData();
        for (int i = 0; i < 4; ++i, ++read)
        {
            const uint32_t bytes = size(readerRandom);
            const uint32_t align = alignments[alignment(readerRandom)];
            const uint8_t* in = static_cast<const uint8_t*>(stream.GetReadDataPointer(bytes, align));
            for (uint32_t b = 0; b < bytes; ++b)
                ASSERT_EQ(in[b], uint8_t(read * 131 + b)) << "value " << read;
        }
        stream.ReadReleaseData();
        ASSERT_FALSE(stream.HasDataToRead());
    }
}

TEST(ThreadedStreamBuffer, StreamingDataRoundTripsInChunks)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
    std::vector<uint8_t> blob(1001);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = uint8_t(i * 7);
    stream.WriteStreamingData(blob.data(), uint32_t(blob.size()), ThreadedStreamBuffer::kSignalIfWaiting, 16, 100);
    stream.WriteStreamingData(blob.data(), 0, ThreadedStreamBuffer::kSignalAlways, 4, 100);
    stream.WriteStreamingData(blob.data(), uint32_t(blob.size()), ThreadedStreamBuffer::kSignalAlways, 4, 64);
    stream.WriteValueType<uint32_t>(0xC0FFEE);
    stream.WriteSubmitData();

    std::vector<uint8_t> back(blob.size());
    stream.ReadStreamingData(back.data(), uint32_t(back.size()), ThreadedStreamBuffer::kSignalIfWaiting, 16, 100);
    EXPECT_EQ(back, blob);
    stream.ReadStreamingData(nullptr, 0, ThreadedStreamBuffer::kSignalAlways, 4, 100);
    stream.ReadStreamingData(nullptr, uint32_t(blob.size()), ThreadedStreamBuffer::kSignalAlways, 4, 64);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xC0FFEEu) << "a skipped blob still moves past its bytes";
    EXPECT_FALSE(stream.HasDataToRead());
}

// Misuse that could only hang the thread or spill past the buffer stops the process instead.
TEST(ThreadedStreamBufferDeathTest, ImpossibleReadsAndWritesAreFatal)
{
    const uint32_t words[] = {1, 2};
    const struct
    {
        void (*misuse)(const uint32_t* words);
        const char* message;
    } cases[] = {
        {[](const uint32_t* data)
         {
             ThreadedStreamBuffer view(kMemUtility);
             view.CreateReadOnly(data, 8);
             view.WriteValueType<uint32_t>(3);
         },
         "Not allowed to write to a readonly ThreadedStreamBuffer"},
        {[](const uint32_t* data)
         {
             ThreadedStreamBuffer view(kMemUtility);
             view.CreateReadOnly(data, 8);
             view.ReadValueType<uint64_t>();
             view.ReadValueType<uint32_t>();
         },
         "Not allowed to read past the written data of a single-threaded ThreadedStreamBuffer"},
        {[](const uint32_t*)
         {
             ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemUtility);
             stream.GetWriteDataPointer(300, 4);
         },
         "A value of 300 bytes does not fit in a ThreadedStreamBuffer of 256 bytes"},
        {[](const uint32_t*)
         {
             ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemUtility);
             stream.GetReadDataPointer(0xFFFFFFF0u, 4);
         },
         "A value of 4294967280 bytes does not fit in a ThreadedStreamBuffer of 256 bytes"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to the console
                c.misuse(words);
                exit(0);
            },
            testing::KilledBySignal(SIGTRAP), c.message);
    }
}
} // namespace
