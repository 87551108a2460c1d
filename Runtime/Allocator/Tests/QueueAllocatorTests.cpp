#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <random>

#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using QueueAllocatorTest = ReadyMemoryManager;

// The 8-byte block header in front of a user pointer.
struct Header
{
    uint16_t marker;
    uint8_t freed;
    uint8_t wrap;
    uint32_t totalSize;
};

Header HeaderOf(const void* pointer)
{
    Header header;
    memcpy(&header, static_cast<const char*>(pointer) - 8, sizeof(header));
    return header;
}

ptrdiff_t OffsetBetween(const void* base, const void* pointer)
{
    return static_cast<const char*>(pointer) - static_cast<const char*>(base);
}

// The ring as a plain list of blocks in allocation order, front the oldest.
class QueueModel
{
public:
    explicit QueueModel(uint32_t capacity) : m_Capacity(capacity) {}

    struct Block
    {
        uint32_t offset;
        uint32_t size;
        bool freed;
        int id;
    };

    std::optional<uint32_t> Alloc(size_t size, int id)
    {
        Reclaim();
        const uint64_t total = (uint64_t(size) + 11) / 4 * 4;
        std::optional<uint32_t> offset;
        if (m_Blocks.empty())
        {
            if (total <= m_Capacity)
                offset = 0;
        }
        else
        {
            const uint32_t end = m_Blocks.back().offset + m_Blocks.back().size;
            const uint32_t oldest = m_Blocks.front().offset;
            if (m_Blocks.back().offset < oldest)
            {
                if (end + total <= oldest)
                    offset = end;
            }
            else if (end + total <= m_Capacity)
                offset = end;
            else if (total <= oldest)
                offset = 0;
        }
        if (offset)
            m_Blocks.push_back(Block{*offset, static_cast<uint32_t>(total), false, id});
        return offset;
    }

    void Free(int id)
    {
        for (Block& block : m_Blocks)
        {
            if (block.id == id)
                block.freed = true;
        }
    }

    bool Release()
    {
        Reclaim();
        return m_Blocks.empty();
    }

    const std::deque<Block>& Blocks() const { return m_Blocks; }

private:
    void Reclaim()
    {
        while (!m_Blocks.empty() && m_Blocks.front().freed)
            m_Blocks.pop_front();
    }

    uint32_t m_Capacity;
    std::deque<Block> m_Blocks;
};
} // namespace

TEST_F(QueueAllocatorTest, FullRingWrapsToTheStartOnceTheOldestIsFreed)
{
    QueueAllocator queue(100, kMemTexture);
    void* first = queue.Alloc(40);
    void* second = queue.Alloc(40);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OffsetBetween(first, second), 48);
    EXPECT_EQ(queue.Alloc(40), nullptr);

    queue.Free(first);
    void* third = queue.Alloc(40);
    EXPECT_EQ(third, first);
    const Header header = HeaderOf(second);
    EXPECT_EQ(header.marker, 0xABCD);
    EXPECT_EQ(header.wrap, 1);
    EXPECT_EQ(header.totalSize, 48u);
    EXPECT_EQ(HeaderOf(third).wrap, 0);
    EXPECT_EQ(queue.Alloc(1), nullptr); // the 0-byte gap before the oldest block

    // Reclaiming the second block follows the wrap to the third, leaving room behind it.
    queue.Free(second);
    EXPECT_FALSE(queue.ReleasePendingFreedBlocks());
    EXPECT_EQ(queue.Alloc(40), second);
}

TEST_F(QueueAllocatorTest, ReleaseReportsAnEmptyRingOnlyWhenTheOldestIsFreed)
{
    QueueAllocator queue(256, kMemTexture);
    void* blocks[3];
    for (void*& block : blocks)
    {
        block = queue.Alloc(20);
        ASSERT_NE(block, nullptr);
    }
    queue.Free(blocks[1]);
    queue.Free(blocks[2]);
    EXPECT_FALSE(queue.ReleasePendingFreedBlocks());
    queue.Free(blocks[0]);
    EXPECT_TRUE(queue.ReleasePendingFreedBlocks());
    EXPECT_EQ(queue.Alloc(256 - 8), blocks[0]);
}

TEST_F(QueueAllocatorTest, FreeAllForgetsLiveBlocks)
{
    QueueAllocator queue(64, kMemTexture);
    void* block = queue.Alloc(30);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(queue.Alloc(30), nullptr);
    queue.FreeAll();
    EXPECT_TRUE(queue.ReleasePendingFreedBlocks());
    EXPECT_EQ(queue.Alloc(56), block);
}

TEST_F(QueueAllocatorTest, CapacityIsRoundedUpToFourAndHugeRequestsFail)
{
    QueueAllocator queue(97, kMemTexture);
    void* block = queue.Alloc(92); // 8 + 92 = 100 bytes
    EXPECT_NE(block, nullptr);
    queue.Free(block);
    EXPECT_EQ(queue.Alloc(93), nullptr);
    EXPECT_EQ(queue.Alloc(SIZE_MAX - 4), nullptr);
}

TEST_F(QueueAllocatorTest, BufferIsCountedUnderItsLabel)
{
    const size_t bytesBefore = manager->GetAllocatedMemory(kMemTexture);
    const size_t countBefore = manager->GetAllocCount(kMemTexture);
    {
        QueueAllocator queue(1001, kMemTexture);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemTexture), bytesBefore + 1004);
        EXPECT_EQ(manager->GetAllocCount(kMemTexture), countBefore + 1);
        EXPECT_NE(queue.Alloc(100), nullptr);
        EXPECT_EQ(manager->GetAllocCount(kMemTexture), countBefore + 1);
    }
    EXPECT_EQ(manager->GetAllocatedMemory(kMemTexture), bytesBefore);
    EXPECT_EQ(manager->GetAllocCount(kMemTexture), countBefore);
}

TEST_F(QueueAllocatorTest, FreeingForeignPointerIsReportedAndIgnored)
{
    QueueAllocator queue(128, kMemTexture);
    void* block = queue.Alloc(16);
    ASSERT_NE(block, nullptr);
    int outside[4] = {};
    {
        LogCapture log;
        log.Expect(LogType_Error, "QueueAllocator: freeing a pointer that the queue did not allocate.");
        queue.Free(outside + 2);
        queue.Free(static_cast<char*>(block) + 4); // inside the ring but not a block start
        EXPECT_EQ(log.Count(LogType_Error), 2u);
    }
    EXPECT_EQ(outside[0], 0);
    EXPECT_FALSE(queue.ReleasePendingFreedBlocks());
    queue.Free(nullptr);
    queue.Free(block);
    EXPECT_TRUE(queue.ReleasePendingFreedBlocks());
}

TEST_F(QueueAllocatorTest, RandomTrafficMatchesThePlainModel)
{
    constexpr uint32_t kCapacity = 4096;
    QueueAllocator queue(kCapacity, kMemTexture);
    QueueModel model(kCapacity);
    std::mt19937 random(20240611);
    struct Live
    {
        char* pointer;
        size_t size;
        int id;
    };
    std::vector<Live> live;
    char* base = nullptr;

    auto expectIntact = [](const Live& block)
    {
        for (size_t i = 0; i < block.size; ++i)
            ASSERT_EQ(block.pointer[i], static_cast<char>(block.id + i)) << "block " << block.id;
    };

    for (int id = 0; id < 20000; ++id)
    {
        const unsigned action = random() % 10;
        if (action < 5)
        {
            const size_t size = random() % 700;
            char* pointer = static_cast<char*>(queue.Alloc(size));
            const std::optional<uint32_t> offset = model.Alloc(size, id);
            ASSERT_EQ(pointer != nullptr, offset.has_value()) << "allocation " << id;
            if (pointer == nullptr)
                continue;
            if (base == nullptr)
                base = pointer - 8 - *offset;
            ASSERT_EQ(pointer - base, ptrdiff_t(*offset) + 8) << "allocation " << id;
            for (size_t i = 0; i < size; ++i)
                pointer[i] = static_cast<char>(id + i);
            live.push_back(Live{pointer, size, id});
        }
        else if (action < 9 && !live.empty())
        {
            // Mostly the oldest blocks first, as the queue's users free.
            const size_t index = random() % 4 == 0 ? random() % live.size() : 0;
            expectIntact(live[index]);
            queue.Free(live[index].pointer);
            model.Free(live[index].id);
            live.erase(live.begin() + static_cast<ptrdiff_t>(index));
        }
        else
        {
            ASSERT_EQ(queue.ReleasePendingFreedBlocks(), model.Release()) << "release " << id;
        }
    }
    for (const Live& block : live)
        expectIntact(block);
    EXPECT_GT(model.Blocks().size(), 0u);
}
