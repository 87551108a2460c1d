#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/GfxDevice/utilities/BuddyAllocator.h"
#include "Runtime/Testing/LogCapture.h"

using allocutil::BuddyAllocator;
using allocutil::Chunk;
using allocutil::kInvalidChunk;

namespace
{
// The allocator's tables under a label of their own, so that a leak shows in its counts.
class BuddyAllocatorTest : public ReadyMemoryManager
{
protected:
    void SetUp() override
    {
        ReadyMemoryManager::SetUp();
        label = manager->AddCustomAllocator(&tables);
    }
    void TearDown() override
    {
        EXPECT_EQ(manager->GetAllocCount(label), 0u) << "the allocator leaked its tables";
        manager->RemoveCustomAllocator(label);
    }

    CountingAllocator tables{"TEST_BUDDY_TABLES"};
    MemLabelId label;
};

// Occupancy of every minimum-size unit, as a plain model of what a correct buddy allocator must do:
// with eager merging, a request succeeds exactly when some aligned block of its size is wholly free.
class BuddyModel
{
public:
    BuddyModel(uint32_t minimum, uint32_t maximum, uint32_t roots)
        : m_Minimum(minimum), m_Units(size_t(roots) * maximum / minimum, false)
    {
    }

    uint32_t BlockSizeFor(size_t size) const
    {
        uint32_t block = m_Minimum;
        while (block < size)
            block *= 2;
        return block;
    }

    bool CanAllocate(uint32_t blockSize) const
    {
        const size_t units = blockSize / m_Minimum;
        for (size_t first = 0; first + units <= m_Units.size(); first += units)
        {
            if (IsFree(first, units))
                return true;
        }
        return false;
    }

    bool IsFree(size_t first, size_t units) const
    {
        return std::none_of(m_Units.begin() + first, m_Units.begin() + first + units, [](bool used) { return used; });
    }

    void Mark(uint32_t offset, uint32_t size, bool used)
    {
        std::fill_n(m_Units.begin() + offset / m_Minimum, size / m_Minimum, used);
    }

    size_t SpaceSize() const { return m_Units.size() * m_Minimum; }

private:
    uint32_t m_Minimum;
    std::vector<bool> m_Units;
};

struct BuddyConfig
{
    uint32_t minimum;
    uint32_t maximum;
    uint32_t roots;
};
} // namespace

TEST_F(BuddyAllocatorTest, ServesThePartsOfItsSpaceAsDocumented)
{
    {
        BuddyAllocator buddy(label, 4, 4, 1);
        EXPECT_NE(buddy.Alloc(4), kInvalidChunk);
        EXPECT_EQ(buddy.Alloc(4), kInvalidChunk);
    }
    {
        BuddyAllocator buddy(label, 4, 8, 1);
        const Chunk a = buddy.Alloc(4);
        const Chunk b = buddy.Alloc(4);
        ASSERT_NE(a, kInvalidChunk);
        ASSERT_NE(b, kInvalidChunk);
        EXPECT_EQ(buddy.Alloc(8), kInvalidChunk);
        buddy.Free(a);
        buddy.Free(b);
        EXPECT_NE(buddy.Alloc(8), kInvalidChunk) << "the freed halves did not merge";
    }
    {
        BuddyAllocator buddy(label, 8, 16, 2);
        EXPECT_EQ(buddy.SizeOf(buddy.Alloc(9)), 16u);
        EXPECT_EQ(buddy.SizeOf(buddy.Alloc(1)), 8u);
        EXPECT_EQ(buddy.SizeOf(kInvalidChunk), 0u);
    }
    {
        BuddyAllocator buddy(label, 1, 1, 2);
        EXPECT_EQ(buddy.GetBlockIndex(buddy.Alloc(1)), 0u);
        EXPECT_EQ(buddy.GetBlockIndex(buddy.Alloc(1)), 1u);
    }
    {
        BuddyAllocator buddy(label, 1, 2, 2);
        EXPECT_EQ(buddy.GetBlockOffset(buddy.Alloc(2)), 0u);
        EXPECT_EQ(buddy.GetBlockOffset(buddy.Alloc(1)), 0u);
        EXPECT_EQ(buddy.GetBlockOffset(buddy.Alloc(1)), 1u);
    }
    {
        BuddyAllocator buddy(label, 8, 16, 4);
        std::vector<uint32_t> indices;
        for (size_t size : {8, 8, 16})
            indices.push_back(buddy.GetBlockIndex(buddy.Alloc(size)));
        const Chunk last = buddy.Alloc(8);
        indices.push_back(buddy.GetBlockIndex(last));
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 0, 1, 2}));
        buddy.Free(last);
        EXPECT_EQ(buddy.GetBlockIndex(buddy.Alloc(16)), 2u);
        EXPECT_EQ(buddy.GetBlockIndex(buddy.Alloc(16)), 3u);
    }
}

TEST_F(BuddyAllocatorTest, EmptyOnlyWhileNothingIsOut)
{
    BuddyAllocator buddy(label, 16, 256, 3);
    EXPECT_TRUE(buddy.Empty());
    std::vector<Chunk> chunks;
    for (size_t size : {16, 100, 256, 17, 64})
    {
        chunks.push_back(buddy.Alloc(size));
        ASSERT_NE(chunks.back(), kInvalidChunk);
        EXPECT_FALSE(buddy.Empty());
    }
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        EXPECT_FALSE(buddy.Empty());
        buddy.Free(chunks[(i * 2) % chunks.size()]);
    }
    EXPECT_TRUE(buddy.Empty());
}

TEST_F(BuddyAllocatorTest, NormalisesItsSizesAndRootCount)
{
    struct Case
    {
        uint32_t minimum, maximum, roots;
        uint32_t expectedMinimum, expectedMaximum, expectedRoots;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1, 1},
        {5, 3, 1, 8, 8, 1},
        {16, 1000, 7, 16, 1024, 7},
        {64, 64, 2, 64, 64, 2},
        {3, 1u << 20, 9, 4, 1u << 20, 9},
    };
    for (const Case& c : cases)
    {
        BuddyAllocator buddy(label, c.minimum, c.maximum, c.roots);
        EXPECT_EQ(buddy.GetMinBlockSize(), c.expectedMinimum) << c.minimum;
        EXPECT_EQ(buddy.GetMaxBlockSize(), c.expectedMaximum) << c.maximum;
        EXPECT_EQ(buddy.GetRootBlockCount(), c.expectedRoots) << c.roots;
        EXPECT_TRUE(buddy.Empty());
    }
}

TEST_F(BuddyAllocatorTest, RefusesSpacesBeyond32BitOffsetsWithAnError)
{
    struct Case
    {
        uint32_t minimum, maximum, roots;
        uint32_t expectedMinimum, expectedMaximum, expectedRoots;
        const char* message;
    };
    const Case cases[] = {
        {1u << 20, (1u << 31) + 1, 2, 1u << 20, 1u << 31, 2, "exceed the largest block"},
        {1u << 12, 1u << 30, 5, 1u << 12, 1u << 30, 4, "exceed 32-bit offsets; using 4"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        BuddyAllocator buddy(label, c.minimum, c.maximum, c.roots);
        EXPECT_EQ(buddy.GetMinBlockSize(), c.expectedMinimum);
        EXPECT_EQ(buddy.GetMaxBlockSize(), c.expectedMaximum);
        EXPECT_EQ(buddy.GetRootBlockCount(), c.expectedRoots);
        // The last root block still ends within 32-bit offsets.
        std::vector<Chunk> roots;
        for (uint32_t i = 0; i < c.expectedRoots; ++i)
            roots.push_back(buddy.Alloc(c.expectedMaximum));
        EXPECT_EQ(buddy.GetBlockIndex(roots.back()), c.expectedRoots - 1);
        EXPECT_EQ(buddy.Alloc(c.expectedMinimum), kInvalidChunk);
        for (const Chunk& root : roots)
            buddy.Free(root);
        EXPECT_TRUE(buddy.Empty());
    }
}

TEST_F(BuddyAllocatorTest, RefusesBadRequestsAndChunksWithoutChangingItsState)
{
    BuddyAllocator buddy(label, 16, 64, 2);
    const Chunk kept = buddy.Alloc(16);
    const Chunk freed = buddy.Alloc(32);
    buddy.Free(freed);

    struct Case
    {
        Chunk chunk;
        const char* message;
    };
    const Case cases[] = {
        {freed, "offset 32 of 32 bytes: it is not allocated"},              // freed twice
        {{0, 2}, "offset 0 of 32 bytes: it is not allocated"},              // the parent of a live chunk
        {{0, 3}, "offset 0 of 64 bytes: it is not allocated"},              // its root block
        {{8, 1}, "offset 8 of level 1: not a block of this allocator"},     // misaligned
        {{128, 1}, "offset 128 of level 1: not a block of this allocator"}, // beyond the space
        {{0, 4}, "offset 0 of level 4: not a block of this allocator"},     // above the top level
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        buddy.Free(c.chunk);
    }
    {
        LogCapture log;
        log.Expect(LogType_Error, "cannot allocate 65 bytes: more than the maximum block size of 64 bytes");
        EXPECT_EQ(buddy.Alloc(65), kInvalidChunk);
        log.Expect(LogType_Error, "cannot allocate 18446744073709551615 bytes");
        EXPECT_EQ(buddy.Alloc(SIZE_MAX), kInvalidChunk);
    }
    buddy.Free(kInvalidChunk);

    // Nothing was freed by the refused calls: what is left is the whole space but the kept chunk.
    std::vector<Chunk> rest;
    for (Chunk chunk = buddy.Alloc(16); chunk != kInvalidChunk; chunk = buddy.Alloc(16))
    {
        EXPECT_NE(chunk.offset, kept.offset);
        rest.push_back(chunk);
    }
    EXPECT_EQ(rest.size(), 7u);
    buddy.Free(kept);
    for (const Chunk& chunk : rest)
        buddy.Free(chunk);
    EXPECT_TRUE(buddy.Empty());
}

TEST_F(BuddyAllocatorTest, AgreesWithAPlainModelOnRandomSequences)
{
    const BuddyConfig configs[] = {{1, 1, 5}, {4, 64, 3}, {16, 1024, 1}, {8, 512, 7}, {2, 8, 33}};
    std::mt19937 random(20240611);
    for (const BuddyConfig& config : configs)
    {
        SCOPED_TRACE(testing::Message() << "minimum " << config.minimum << " maximum " << config.maximum << " roots "
                                        << config.roots);
        BuddyAllocator buddy(label, config.minimum, config.maximum, config.roots);
        BuddyModel model(config.minimum, config.maximum, config.roots);
        std::vector<Chunk> live;
        std::vector<Chunk> stale;
        LogCapture log;
        log.Expect(LogType_Error, "it is not allocated");
        size_t refusedFrees = 0;

        for (int step = 0; step < 4000 && !HasFailure(); ++step)
        {
            const uint32_t action = random() % 100;
            if (action < 50 || live.empty())
            {
                const size_t size = random() % (config.maximum + 1);
                const uint32_t blockSize = model.BlockSizeFor(size);
                const Chunk chunk = buddy.Alloc(size);
                ASSERT_EQ(chunk != kInvalidChunk, model.CanAllocate(blockSize)) << "size " << size;
                if (chunk == kInvalidChunk)
                    continue;
                ASSERT_EQ(buddy.SizeOf(chunk), blockSize);
                ASSERT_EQ(chunk.offset % blockSize, 0u);
                ASSERT_LE(chunk.offset + size_t(blockSize), model.SpaceSize());
                ASSERT_TRUE(model.IsFree(chunk.offset / config.minimum, blockSize / config.minimum))
                    << "overlaps a live chunk at " << chunk.offset;
                model.Mark(chunk.offset, blockSize, true);
                live.push_back(chunk);
            }
            else if (action < 90)
            {
                const size_t index = random() % live.size();
                const Chunk chunk = live[index];
                live[index] = live.back();
                live.pop_back();
                buddy.Free(chunk);
                model.Mark(chunk.offset, buddy.SizeOf(chunk), false);
                stale.push_back(chunk);
            }
            else if (!stale.empty())
            {
                // A stale chunk is refused unless the same chunk has been handed out again.
                const Chunk chunk = stale[random() % stale.size()];
                if (std::find(live.begin(), live.end(), chunk) != live.end())
                    continue;
                buddy.Free(chunk);
                ++refusedFrees;
            }
            ASSERT_EQ(buddy.Empty(), live.empty());
        }
        EXPECT_EQ(log.Count(LogType_Error), refusedFrees);
        for (const Chunk& chunk : live)
            buddy.Free(chunk);
        EXPECT_TRUE(buddy.Empty());
        EXPECT_NE(buddy.Alloc(config.maximum), kInvalidChunk) << "the space did not merge back into root blocks";
    }
}

namespace
{
// Every thread claims each minimum unit of a chunk it gets and gives the units back before freeing
// it; a unit claimed twice is a chunk handed out twice.
class UnitClaims
{
public:
    explicit UnitClaims(const BuddyAllocator& buddy)
        : m_Buddy(buddy),
          m_Owners(size_t(buddy.GetRootBlockCount()) * buddy.GetMaxBlockSize() / buddy.GetMinBlockSize())
    {
    }

    void Claim(Chunk chunk, int owner)
    {
        for (std::atomic<int>& unit : Units(chunk))
        {
            int expected = 0;
            if (!unit.compare_exchange_strong(expected, owner))
                m_Overlaps.fetch_add(1);
        }
    }

    void Release(Chunk chunk)
    {
        for (std::atomic<int>& unit : Units(chunk))
            unit.store(0);
    }

    int GetOverlaps() const { return m_Overlaps.load(); }

private:
    std::span<std::atomic<int>> Units(Chunk chunk)
    {
        return std::span<std::atomic<int>>(m_Owners).subspan(chunk.offset / m_Buddy.GetMinBlockSize(),
                                                             m_Buddy.SizeOf(chunk) / m_Buddy.GetMinBlockSize());
    }

    const BuddyAllocator& m_Buddy;
    std::vector<std::atomic<int>> m_Owners;
    std::atomic<int> m_Overlaps{0};
};

void AllocateAndFreeAtRandom(BuddyAllocator& buddy, UnitClaims& claims, int owner)
{
    std::mt19937 random(977 + owner);
    std::vector<Chunk> mine;
    for (int step = 0; step < 20001; ++step)
    {
        if (mine.empty() || random() % 2 == 0)
        {
            const Chunk chunk = buddy.Alloc(1 + random() % 200);
            if (chunk == kInvalidChunk)
                continue;
            claims.Claim(chunk, owner);
            mine.push_back(chunk);
            continue;
        }
        const size_t index = random() % mine.size();
        const Chunk chunk = mine[index];
        mine[index] = mine.back();
        mine.pop_back();
        claims.Release(chunk);
        buddy.Free(chunk);
    }
    for (const Chunk& chunk : mine)
    {
        claims.Release(chunk);
        buddy.Free(chunk);
    }
}
} // namespace

TEST_F(BuddyAllocatorTest, ThreadsNeverShareAUnit)
{
    constexpr uint32_t kMaximum = 1024;
    constexpr uint32_t kRoots = 5;
    BuddyAllocator buddy(label, 16, kMaximum, kRoots);
    UnitClaims claims(buddy);
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        std::vector<std::thread> threads;
                        for (int owner = 1; owner <= 4; ++owner)
                            threads.emplace_back(AllocateAndFreeAtRandom, std::ref(buddy), std::ref(claims), owner);
                        for (std::thread& thread : threads)
                            thread.join();
                    });
    EXPECT_EQ(claims.GetOverlaps(), 0);
    EXPECT_TRUE(buddy.Empty());
    std::vector<Chunk> roots;
    for (uint32_t i = 0; i < kRoots; ++i)
        roots.push_back(buddy.Alloc(kMaximum));
    EXPECT_EQ(std::count(roots.begin(), roots.end(), kInvalidChunk), 0) << "freed blocks did not merge";
    for (const Chunk& root : roots)
        buddy.Free(root);
}
