#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BlockDoublingLinearAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using BlockDoublingLinearAllocatorTest = ReadyMemoryManager;
using RewindPoint = BlockDoublingLinearAllocator::RewindPoint;


RewindPoint PointOf(const BlockDoublingLinearAllocator& allocator)
{
    RewindPoint point;
    allocator.GetRewindPoint(point);
    return point;
}

// The allocator's rules over plain block records: which block and offset serves each request,
// and the byte counts that result. Block starts are aligned to 16 KB, so offsets decide alignment.
class BlockDoublingModel
{
public:
    struct Placement
    {
        size_t block;
        size_t offset;
    };

    BlockDoublingModel() { m_Blocks.push_back(Block{256 * kKB, 0}); }

    std::optional<Placement> Allocate(size_t size, size_t alignment)
    {
        alignment = std::max<size_t>(alignment, 64);
        for (size_t i = 0; i < m_Blocks.size(); ++i)
        {
            const size_t offset = (m_Blocks[i].used + alignment - 1) / alignment * alignment;
            if (offset + size <= m_Blocks[i].size)
                return Take(i, offset, size);
        }
        if (m_Blocks.size() == 48)
            return std::nullopt;
        size_t next = m_Linear ? m_Blocks.back().size + 64 * kMB : 2 * m_Blocks.back().size;
        next = std::max(next, size);
        m_Linear = next >= 64 * kMB;
        const size_t blockAlignment = std::max<size_t>(alignment, 16 * kKB);
        m_Blocks.push_back(Block{(next + blockAlignment - 1) / blockAlignment * blockAlignment, 0});
        return Take(m_Blocks.size() - 1, 0, size);
    }

    RewindPoint Point() const { return RewindPoint{m_Current, m_Blocks[m_Current].used}; }

    void Rewind(const RewindPoint& point)
    {
        m_Blocks.resize(m_Current + 1);
        for (size_t i = point.block + 1; i < m_Blocks.size(); ++i)
            m_Blocks[i].used = 0;
        m_Blocks[point.block].used = point.used;
        m_Current = point.block;
    }

    size_t BytesUsed() const
    {
        size_t used = 0;
        for (const Block& block : m_Blocks)
            used += block.used;
        return used;
    }

    size_t BytesAllocated() const
    {
        size_t size = 0;
        for (const Block& block : m_Blocks)
            size += block.size;
        return size;
    }

    size_t Blocks() const { return m_Blocks.size(); }

private:
    struct Block
    {
        size_t size;
        size_t used;
    };

    Placement Take(size_t block, size_t offset, size_t size)
    {
        m_Blocks[block].used = offset + size;
        m_Current = std::max(m_Current, block);
        return Placement{block, offset};
    }

    std::vector<Block> m_Blocks;
    size_t m_Current = 0;
    bool m_Linear = false;
};
} // namespace

TEST_F(BlockDoublingLinearAllocatorTest, BlocksDoubleAsAllocationsGrow)
{
    BlockDoublingLinearAllocator allocator(kMemTexture);
    EXPECT_EQ(allocator.GetBlocks(), 1u);
    EXPECT_EQ(allocator.GetBytesAllocated(), 256 * kKB);
    EXPECT_EQ(allocator.GetBytesUsed(), 0u);

    // Each request fills its block, so the next needs a new block of twice the size.
    const size_t sizes[] = {256 * kKB, 512 * kKB, 1 * kMB, 2 * kMB, 4 * kMB};
    size_t allocated = 0;
    for (size_t i = 0; i < std::size(sizes); ++i)
    {
        EXPECT_NE(allocator.Allocate(sizes[i], 16), nullptr);
        allocated += sizes[i];
        EXPECT_EQ(allocator.GetBlocks(), i + 1);
        EXPECT_EQ(allocator.GetBytesAllocated(), allocated);
        EXPECT_EQ(allocator.GetBytesUsed(), allocated);
        EXPECT_EQ(allocator.GetBytesUnused(), 0u);
    }
}

TEST_F(BlockDoublingLinearAllocatorTest, LargeRequestSwitchesToLinearGrowth)
{
    BlockDoublingLinearAllocator allocator(kMemTexture);
    ASSERT_NE(allocator.Allocate(100 * kMB, 64), nullptr);
    EXPECT_EQ(allocator.GetBlocks(), 2u);
    EXPECT_EQ(allocator.GetBytesAllocated(), 256 * kKB + 100 * kMB);
    ASSERT_NE(allocator.Allocate(256 * kKB, 64), nullptr); // block 0 still has room
    EXPECT_EQ(allocator.GetBlocks(), 2u);
    ASSERT_NE(allocator.Allocate(1 * kMB, 64), nullptr);
    EXPECT_EQ(allocator.GetBlocks(), 3u);
    EXPECT_EQ(allocator.GetBytesAllocated(), 256 * kKB + 100 * kMB + 164 * kMB);
}

TEST_F(BlockDoublingLinearAllocatorTest, PointersAreAlignedToAtLeastSixtyFour)
{
    BlockDoublingLinearAllocator allocator(kMemTexture);
    struct Case
    {
        size_t size;
        size_t alignment;
        size_t expected;
    };
    // The last request does not fit the first block and needs a block aligned beyond 16 KB.
    for (const Case& c :
         {Case{1, 1, 64}, Case{3, 8, 64}, Case{5, 128, 128}, Case{7, 4096, 4096}, Case{300 * kKB, 65536, 65536}})
    {
        void* pointer = allocator.Allocate(c.size, c.alignment);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(Address(pointer) % c.expected, 0u) << c.alignment;
    }
    EXPECT_EQ(allocator.GetBlocks(), 2u);
}

TEST_F(BlockDoublingLinearAllocatorTest, NestedRewindsRestoreTheOuterPoint)
{
    BlockDoublingLinearAllocator allocator(kMemTexture);
    ASSERT_NE(allocator.Allocate(1000, 16), nullptr);
    const RewindPoint a = PointOf(allocator);
    const size_t usedAtA = allocator.GetBytesUsed();
    ASSERT_NE(allocator.Allocate(400 * kKB, 16), nullptr); // block 1
    const RewindPoint b = PointOf(allocator);
    const size_t usedAtB = allocator.GetBytesUsed();
    ASSERT_NE(allocator.Allocate(900 * kKB, 16), nullptr); // block 2
    EXPECT_EQ(allocator.GetBlocks(), 3u);

    allocator.Rewind(b);
    EXPECT_EQ(allocator.GetBytesUsed(), usedAtB);
    EXPECT_EQ(allocator.GetBlocks(), 3u);
    allocator.Rewind(a);
    EXPECT_EQ(allocator.GetBytesUsed(), usedAtA);
    // Block 1, made after A, stays allocated but empty until a later rewind finds it beyond the
    // current block; block 2 lay beyond block 1 and is gone.
    EXPECT_EQ(allocator.GetBlocks(), 2u);
    EXPECT_EQ(allocator.GetBytesAllocated(), 256 * kKB + 512 * kKB);
    EXPECT_EQ(allocator.GetBytesUnused(), allocator.GetBytesAllocated() - usedAtA);

    ASSERT_NE(allocator.Allocate(400 * kKB, 16), nullptr); // served by the emptied block 1
    EXPECT_EQ(allocator.GetBlocks(), 2u);
    allocator.Rewind(a);
    EXPECT_EQ(allocator.GetBlocks(), 2u);
    allocator.Rewind(a);
    EXPECT_EQ(allocator.GetBlocks(), 1u);
    EXPECT_EQ(allocator.GetBytesUsed(), usedAtA);
}

TEST_F(BlockDoublingLinearAllocatorTest, StaleRewindPointIsReportedAndIgnored)
{
    BlockDoublingLinearAllocator allocator(kMemTexture);
    const RewindPoint start = PointOf(allocator);
    ASSERT_NE(allocator.Allocate(200 * kKB, 16), nullptr);
    ASSERT_NE(allocator.Allocate(200 * kKB, 16), nullptr);
    const RewindPoint inSecondBlock = PointOf(allocator);
    allocator.Rewind(start);
    allocator.Rewind(start);
    ASSERT_EQ(allocator.GetBlocks(), 1u);

    LogCapture log;
    log.Expect(LogType_Error, "BlockDoublingLinearAllocator: rewind point lies beyond the current position.");
    allocator.Rewind(inSecondBlock);
    EXPECT_EQ(allocator.GetBlocks(), 1u);
    EXPECT_EQ(allocator.GetBytesUsed(), 0u);
}

TEST_F(BlockDoublingLinearAllocatorTest, BlocksAreCountedUnderTheLabel)
{
    const size_t bytesBefore = manager->GetAllocatedMemory(kMemTexture);
    const size_t countBefore = manager->GetAllocCount(kMemTexture);
    {
        BlockDoublingLinearAllocator allocator(kMemTexture);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemTexture), bytesBefore + 256 * kKB);
        ASSERT_NE(allocator.Allocate(300 * kKB, 16), nullptr);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemTexture), bytesBefore + 256 * kKB + 512 * kKB);
        EXPECT_EQ(manager->GetAllocCount(kMemTexture), countBefore + 2);
        allocator.Rewind(RewindPoint{0, 0});
        allocator.Rewind(RewindPoint{0, 0});
        EXPECT_EQ(manager->GetAllocCount(kMemTexture), countBefore + 1);
    }
    EXPECT_EQ(manager->GetAllocatedMemory(kMemTexture), bytesBefore);
    EXPECT_EQ(manager->GetAllocCount(kMemTexture), countBefore);
}

#if !defined(OXLEN_ASAN) // the sanitizer poisons the shadow of every reserved byte: minutes, not milliseconds
TEST_F(BlockDoublingLinearAllocatorTest, FortyNinthBlockIsRefused)
{
    // About 52 GB, but only address space: the blocks are never written.
    BlockDoublingLinearAllocator allocator(kMemTexture);
    size_t lastBlockSize = 256 * kKB;
    while (allocator.GetBlocks() < 48)
    {
        // One byte more than the newest block holds never fits an existing block.
        const size_t allocatedBefore = allocator.GetBytesAllocated();
        ASSERT_NE(allocator.Allocate(lastBlockSize + 1, 64), nullptr);
        lastBlockSize = allocator.GetBytesAllocated() - allocatedBefore;
    }
    EXPECT_EQ(lastBlockSize, 40 * 64 * kMB);
    LogCapture log;
    log.Expect(LogType_Error, "Number of blocks exceeds max number of blocks.");
    EXPECT_EQ(allocator.Allocate(lastBlockSize + 1, 64), nullptr);
    EXPECT_NE(allocator.Allocate(64, 64), nullptr);
}
#endif

TEST_F(BlockDoublingLinearAllocatorTest, RandomScopesMatchThePlainModel)
{
    BlockDoublingLinearAllocator allocator(kMemTexture);
    BlockDoublingModel model;
    std::mt19937 random(77031);
    const size_t alignments[] = {1, 8, 64, 256, 4096};

    struct Live
    {
        unsigned char* pointer;
        size_t size;
        unsigned char pattern;
    };
    struct Scope
    {
        RewindPoint point;
        size_t liveCount;
    };
    std::vector<Live> live;
    std::vector<Scope> scopes;
    std::map<size_t, uintptr_t> blockStarts; // learnt from the first allocation placed in each block

    auto checkCounts = [&]()
    {
        ASSERT_EQ(allocator.GetBytesUsed(), model.BytesUsed());
        ASSERT_EQ(allocator.GetBytesAllocated(), model.BytesAllocated());
        ASSERT_EQ(allocator.GetBlocks(), model.Blocks());
    };

    for (int step = 0; step < 6000; ++step)
    {
        const unsigned action = random() % 10;
        if (action < 6)
        {
            const size_t size = random() % 8 == 0 ? random() % (100 * kKB) : random() % 2000;
            const size_t alignment = alignments[random() % std::size(alignments)];
            auto* pointer = static_cast<unsigned char*>(allocator.Allocate(size, alignment));
            const auto placement = model.Allocate(size, alignment);
            ASSERT_TRUE(placement.has_value());
            ASSERT_NE(pointer, nullptr);
            ASSERT_EQ(Address(pointer) % std::max<size_t>(alignment, 64), 0u);
            const auto known = blockStarts.find(placement->block);
            if (known == blockStarts.end() || placement->offset == 0)
                blockStarts[placement->block] = Address(pointer) - placement->offset;
            else
                ASSERT_EQ(Address(pointer), known->second + placement->offset) << "step " << step;
            const auto pattern = static_cast<unsigned char>(step);
            std::fill(pointer, pointer + size, pattern);
            live.push_back(Live{pointer, size, pattern});
        }
        else if (action < 8)
        {
            scopes.push_back(Scope{PointOf(allocator), live.size()});
            const RewindPoint expected = model.Point();
            ASSERT_EQ(scopes.back().point.block, expected.block);
            ASSERT_EQ(scopes.back().point.used, expected.used);
        }
        else if (!scopes.empty())
        {
            allocator.Rewind(scopes.back().point);
            model.Rewind(scopes.back().point);
            live.resize(scopes.back().liveCount);
            scopes.pop_back();
        }
        checkCounts();
    }
    // Everything still live kept its bytes: nothing was handed out twice.
    for (const Live& block : live)
        ASSERT_TRUE(std::all_of(block.pointer, block.pointer + block.size,
                                [&](unsigned char byte) { return byte == block.pattern; }));
}

TEST_F(BlockDoublingLinearAllocatorTest, EachThreadGetsItsOwnInstance)
{
    BlockDoublingLinearAllocator& mine = BlockDoublingLinearAllocator::GetOrCreate();
    EXPECT_EQ(&BlockDoublingLinearAllocator::GetOrCreate(), &mine);
    ASSERT_NE(mine.Allocate(100, 16), nullptr);

    const BlockDoublingLinearAllocator* other = nullptr;
    size_t otherUsed = 1;
    std::thread thread(
        [&]()
        {
            other = &BlockDoublingLinearAllocator::GetOrCreate();
            otherUsed = other->GetBytesUsed();
            BlockDoublingLinearAllocator::ThreadCleanup();
        });
    thread.join();
    EXPECT_NE(other, &mine);
    EXPECT_EQ(otherUsed, 0u);

    const size_t countBefore = manager->GetAllocCount(kMemUtility);
    BlockDoublingLinearAllocator::ThreadCleanup();
    EXPECT_EQ(manager->GetAllocCount(kMemUtility), countBefore - 2); // the instance and its first block
    BlockDoublingLinearAllocator::ThreadCleanup();
    EXPECT_EQ(BlockDoublingLinearAllocator::GetOrCreate().GetBytesUsed(), 0u);
    BlockDoublingLinearAllocator::ThreadCleanup();
}
