#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Profiler/Dispatch/BufferSerializer.h"
#include "Modules/Profiler/Dispatch/DispatchBuffer.h"
#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Modules/Profiler/Tests/CaptureReader.h"
#include "Modules/Profiler/Tests/ProfilerRuntimeTestSupport.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"

namespace
{
using profiling::DispatchBuffer;
using profiling::proto::BlockFooter;
using profiling::proto::BlockHeader;

constexpr uint64_t kThreadId = 0x1122334455667788ull;

// Keeps a copy of every block it hands on.
class TestSerializer : public profiling::BufferSerializer
{
public:
    explicit TestSerializer(profiling::DispatchBuffersPool& pool) : BufferSerializer(kThreadId), m_Pool(pool) {}
    ~TestSerializer() override
    {
        if (DispatchBuffer* buffer = DetachBuffer())
            m_Pool.PushBuffer(buffer);
    }

    using BufferSerializer::ReleaseBuffer;

    void Write(const std::string& bytes)
    {
        WriteWhile(bytes, [] {});
    }
    // A write during which another thread acts on the serializer (`meanwhile`).
    void WriteWhile(const std::string& bytes, const std::function<void()>& meanwhile)
    {
        LockScope lock(*this);
        meanwhile();
        if (Reserve(bytes.size()))
            WriteBytes(bytes.data(), bytes.size());
    }
    // The lock as a flushing thread holds it.
    void HoldLock() { m_Held.emplace(*this); }
    void DropLock() { m_Held.reset(); }
    const uint8_t* Cursor() const { return m_WriteCursor; }

    std::vector<std::string> released;
    const uint8_t* lastBufferStart = nullptr;

protected:
    DispatchBuffer* AcquireBuffer(size_t size) override
    {
        DispatchBuffer* buffer = m_Pool.PopBuffer(size);
        lastBufferStart = buffer != nullptr ? buffer->bufferData : nullptr;
        return buffer;
    }
    void ReleaseBuffer(DispatchBuffer* buffer) override
    {
        released.emplace_back(reinterpret_cast<const char*>(buffer->bufferData), buffer->usedSize);
        m_Pool.PushBuffer(buffer);
    }

private:
    profiling::DispatchBuffersPool& m_Pool;
    std::optional<LockScope> m_Held;
};

BlockHeader HeaderOf(const std::string& block)
{
    BlockHeader header{};
    memcpy(&header, block.data(), sizeof(header));
    return header;
}

BlockFooter FooterOf(const std::string& block)
{
    BlockFooter footer{};
    memcpy(&footer, block.data() + block.size() - sizeof(footer), sizeof(footer));
    return footer;
}

class BufferSerializerTest : public testing::Test
{
protected:
    profiling::DispatchBuffersPool pool{kMemProfiler, 256, 1 << 20};
    TestSerializer serializer{pool};
};

TEST_F(BufferSerializerTest, ANewBufferStartsWithTheBlockHeader)
{
    ASSERT_TRUE(serializer.AcquireNewBuffer(10));
    BlockHeader header{};
    memcpy(&header, serializer.lastBufferStart, sizeof(header));
    EXPECT_EQ(uint32_t(header.signature), BlockHeader::kSignature);
    EXPECT_EQ(uint32_t(header.blockIndex), 0u);
    EXPECT_EQ(uint64_t(header.threadId), kThreadId);
    EXPECT_EQ(uint32_t(header.length), 0u);
    EXPECT_EQ(serializer.Cursor(), serializer.lastBufferStart + 20);
}

TEST_F(BufferSerializerTest, AMessageThatDoesNotFitClosesTheBlock)
{
    const std::string first(150, 'a');
    const std::string second(100, 'b');
    serializer.Write(first);
    EXPECT_TRUE(serializer.released.empty()) << "a message that fits needs no new buffer";
    serializer.Write(second);
    ASSERT_EQ(serializer.released.size(), 1u);
    const std::string& block = serializer.released[0];
    ASSERT_EQ(block.size(), 20 + first.size() + 8);
    EXPECT_EQ(uint32_t(HeaderOf(block).length), first.size());
    EXPECT_EQ(block.substr(20, first.size()), first);
    EXPECT_EQ(uint32_t(FooterOf(block).nextBlockIndex), 1u);
    EXPECT_EQ(uint32_t(FooterOf(block).signature), BlockFooter::kSignature);

    serializer.Flush();
    ASSERT_EQ(serializer.released.size(), 2u);
    EXPECT_EQ(uint32_t(HeaderOf(serializer.released[1]).blockIndex), 1u);
    EXPECT_EQ(uint32_t(FooterOf(serializer.released[1]).nextBlockIndex), 2u);
}

TEST_F(BufferSerializerTest, TryFlushKeepsTheBufferWhenThereIsNothingOrWhenDiscarding)
{
    serializer.Write("");
    ASSERT_TRUE(serializer.HasBuffer());
    EXPECT_TRUE(serializer.TryFlush(false));
    EXPECT_TRUE(serializer.released.empty());
    EXPECT_TRUE(serializer.HasBuffer());

    serializer.Write("dropped");
    EXPECT_TRUE(serializer.TryFlush(true));
    EXPECT_TRUE(serializer.released.empty());
    EXPECT_TRUE(serializer.HasBuffer());
    EXPECT_EQ(serializer.GetPayloadSize(), 0u);

    serializer.Write("kept");
    EXPECT_TRUE(serializer.TryFlush(false));
    ASSERT_EQ(serializer.released.size(), 1u);
    EXPECT_EQ(serializer.released[0].substr(20, 4), "kept");
    EXPECT_EQ(uint32_t(HeaderOf(serializer.released[0]).blockIndex), 0u) << "the discarded data made no block";
}

TEST_F(BufferSerializerTest, TryFlushFailsWhileTheWriterHoldsTheLock)
{
    serializer.Write("pending");
    serializer.HoldLock();
    EXPECT_FALSE(serializer.TryFlush(false));
    serializer.DropLock();
    EXPECT_TRUE(serializer.TryFlush(false));
    EXPECT_EQ(serializer.released.size(), 1u);
}

// Shutdown switches every serializer to locked while their threads may be writing.
TEST_F(BufferSerializerTest, AWriteReleasesExactlyTheLockItTook)
{
    // Unlocked when the write starts: a flusher that takes the lock meanwhile keeps it.
    serializer.SetLocked(false);
    serializer.WriteWhile("a",
                          [&]
                          {
                              serializer.SetLocked(true);
                              serializer.HoldLock();
                          });
    EXPECT_FALSE(serializer.TryFlush(false)) << "the write released the flusher's lock";
    serializer.DropLock();
    EXPECT_TRUE(serializer.TryFlush(false));

    // Locked when the write starts: the lock is free afterwards, though the switch was cleared.
    serializer.WriteWhile("b", [&] { serializer.SetLocked(false); });
    serializer.SetLocked(true);
    EXPECT_TRUE(serializer.TryFlush(false)) << "the write kept its lock";
}

TEST_F(BufferSerializerTest, AMessageLargerThanAnyBufferIsDropped)
{
    serializer.Write("before");
    serializer.Write(std::string(DispatchBuffer::kMaxCapacity, 'x'));
    EXPECT_FALSE(serializer.HasBuffer());
    serializer.Write("after");
    serializer.Flush();
    ASSERT_EQ(serializer.released.size(), 2u);
    EXPECT_EQ(serializer.released[0].substr(20, 6), "before");
    EXPECT_EQ(serializer.released[1].substr(20, 5), "after");
}

// A per-thread profiler writing into an unthreaded dispatcher with one memory output.
class PerThreadProfilerTest : public testing::Test
{
protected:
    PerThreadProfilerTest() : stream(nullptr, nullptr, &dispatch.dispatcher)
    {
        dispatch.dispatcher.AddDispatchStream(&stream, 0);
        profiler.SetDisabled(false);
    }
    ~PerThreadProfilerTest() override
    {
        profiler.Flush();
        dispatch.dispatcher.Update();
        dispatch.dispatcher.RemoveDispatchStream(&stream, 0);
    }
    capture::Capture Written()
    {
        profiler.Flush();
        dispatch.dispatcher.Update();
        return capture::Read(stream.Bytes());
    }

    UnthreadedDispatch dispatch;
    MemoryDispatchStream stream;
    profiling::PerThreadProfiler profiler{&dispatch.dispatcher, kMemProfiler};
};

TEST_F(PerThreadProfilerTest, AFrameBlockHoldsOnlyTheFrameMessage)
{
    profiler.EmitSample(profiling::proto::kMessageBeginSample, 7, 100);
    profiler.EmitFrame(0x0102030405060708ull, 3);
    EXPECT_FALSE(profiler.HasBuffer()) << "the frame block is released at once";
    const capture::Capture capture = Written();
    ASSERT_TRUE(capture.ok()) << capture.error;
    std::vector<capture::Block> blocks;
    for (const capture::Block& block : capture.blocks)
    {
        if (block.threadId == profiler.GetThreadId())
            blocks.push_back(block);
    }
    ASSERT_EQ(blocks.size(), 2u) << "the pending data, then the frame alone";
    const capture::Block& frameBlock = blocks[1];
    EXPECT_EQ(frameBlock.length, 14u);
    const std::string bytes = stream.Bytes().substr(frameBlock.offset, 42);
    unsigned char expected[42] = {0xAD, 0x7E, 0x0C, 0xB1, 1, 0, 0,  0, 0, 0, 0,    0,    0,    0,
                                  0,    0,    14,   0,    0, 0, 34, 0, 3, 0, 0,    0,    8,    7,
                                  6,    5,    4,    3,    2, 1, 2,  0, 0, 0, 0x07, 0xF0, 0x0C, 0xB1};
    const uint64_t threadId = profiler.GetThreadId();
    memcpy(expected + 8, &threadId, sizeof(threadId));
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), 42));
}

TEST_F(PerThreadProfilerTest, ALongTextContinuesInTheNextBlock)
{
    // Fill most of the first block, so that the text cannot fit in what is left.
    for (int i = 0; i < 1000; ++i)
        profiler.EmitSample(profiling::proto::kMessageSample, uint32_t(i), uint64_t(i));
    std::string text(40000, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    const uint32_t count = 1;
    ASSERT_TRUE(profiler.EmitSampleWithMetadata(profiling::proto::kMessageSampleWithMetadata, 99, 5, uint8_t(count)));
    profiler.EmitMetaData(kOxlenProfilerMarkerDataTypeString, text.c_str(), text.size() + 1);

    const capture::Capture capture = Written();
    ASSERT_TRUE(capture.ok()) << capture.error;
    std::vector<capture::Block> blocks;
    for (const capture::Block& block : capture.blocks)
    {
        if (block.threadId == profiler.GetThreadId())
            blocks.push_back(block);
    }
    ASSERT_GE(blocks.size(), 2u);
    const std::vector<capture::Message> samples =
        capture.Of(profiler.GetThreadId(), profiling::proto::kMessageSampleWithMetadata);
    ASSERT_EQ(samples.size(), 1u);
    ASSERT_EQ(samples[0].values.size(), 1u);
    EXPECT_EQ(samples[0].values[0].type, kOxlenProfilerMarkerDataTypeString);
    EXPECT_EQ(samples[0].values[0].bytes, text) << "stored whole, without its terminator";
    // The second block's payload starts with the continuation of the text.
    const capture::Block& second = blocks[1];
    const std::string continued = stream.Bytes().substr(second.offset + 20, 16);
    EXPECT_NE(text.find(continued), std::string::npos);
}
} // namespace
