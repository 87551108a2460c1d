#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Allocator/TlsfHeap.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
constexpr size_t kPoolOverhead = 16;
constexpr size_t kBlockOverhead = 8; // the size word in front of every payload

struct WalkedBlock
{
    void* ptr;
    size_t size;
    bool used;
};

std::vector<WalkedBlock> Walk(pool_t pool)
{
    std::vector<WalkedBlock> blocks;
    tlsf_walk_pool(
        pool,
        [](void* ptr, size_t size, bool used, void* user) {
            static_cast<std::vector<WalkedBlock>*>(user)->push_back({ptr, size, used});
        },
        &blocks);
    return blocks;
}

// One control structure with pools carved from one buffer.
class TlsfHeapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Control.resize(tlsf_size() / 8 + 1);
        tlsf = tlsf_create(m_Control.data());
        ASSERT_NE(tlsf, nullptr);
    }

    pool_t AddPool(size_t bytes)
    {
        m_Pools.emplace_back(bytes / 8 + 1);
        return tlsf_add_pool(tlsf, m_Pools.back().data(), bytes);
    }

    tlsf_t tlsf = nullptr;

private:
    std::vector<uint64_t> m_Control;
    std::vector<std::vector<uint64_t>> m_Pools;
};
} // namespace

TEST_F(TlsfHeapTest, ConstantsOfTheHeap)
{
    EXPECT_EQ(tlsf_align_size(), 8u);
    EXPECT_GE(tlsf_size(), 25u * 32 * sizeof(void*));
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
}

TEST_F(TlsfHeapTest, MisalignedMemoryAndTooSmallPoolsAreRefusedWithAMessage)
{
    alignas(8) char buffer[256];
    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(buffer + 4), nullptr);
    EXPECT_EQ(tlsf_add_pool(tlsf, buffer + 4, 128), nullptr);
    EXPECT_EQ(tlsf_add_pool(tlsf, buffer, 39), nullptr);
    EXPECT_EQ(tlsf_add_pool(tlsf, buffer, 7), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tlsf_create: Memory must be aligned to 8 bytes.\n"
              "tlsf_add_pool: Memory must be aligned by 8 bytes.\n"
              "tlsf_add_pool: Memory size must be between 0x28 and 0x100000000 bytes.\n"
              "tlsf_add_pool: Memory size must be between 0x28 and 0x100000000 bytes.\n");

    pool_t smallest = tlsf_add_pool(tlsf, buffer, 40);
    ASSERT_EQ(smallest, buffer);
    const std::vector<WalkedBlock> blocks = Walk(smallest);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 24u);
    EXPECT_NE(tlsf_memalign(tlsf, 8, 24), nullptr);
}

TEST_F(TlsfHeapTest, NewPoolIsOneFreeBlockClosedBySentinel)
{
    pool_t pool = AddPool(4099);
    ASSERT_NE(pool, nullptr);
    const std::vector<WalkedBlock> blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, (4099 - kPoolOverhead) / 8 * 8);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(blocks[0].ptr, static_cast<char*>(pool) + 8);
    EXPECT_TRUE(tlsf_pool_can_be_removed(tlsf, pool));
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST_F(TlsfHeapTest, RequestSizesAreRoundedToTheMinimumAndAlignment)
{
    pool_t pool = AddPool(64 * 1024);
    ASSERT_NE(pool, nullptr);
    struct Case
    {
        size_t request;
        size_t payload;
    };
    const Case cases[] = {{1, 24}, {24, 24}, {25, 32}, {100, 104}, {1000, 1000}};
    for (const Case& c : cases)
    {
        void* ptr = tlsf_memalign(tlsf, 8, c.request);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(tlsf_block_size(ptr), c.payload) << c.request;
        EXPECT_EQ(Address(ptr) % 8, 0u);
    }
    EXPECT_EQ(tlsf_memalign(tlsf, 8, 0), nullptr);
    EXPECT_EQ(tlsf_memalign(tlsf, 8, size_t(1) << 32), nullptr);
    // Just below the limit the search rounds past the last size class: refused, not read past it.
    EXPECT_EQ(tlsf_memalign(tlsf, 8, 0xFFFFFF00u), nullptr);
    EXPECT_EQ(tlsf_memalign(tlsf, 64, 0xFFFFFF00u), nullptr);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST_F(TlsfHeapTest, BlocksAreSplitFromTheFrontAndMergedWithBothNeighbours)
{
    pool_t pool = AddPool(4096 + kPoolOverhead);
    void* a = tlsf_memalign(tlsf, 8, 100);
    void* b = tlsf_memalign(tlsf, 8, 200);
    void* c = tlsf_memalign(tlsf, 8, 300);
    ASSERT_TRUE(a && b && c);
    // Each block follows the previous payload directly, behind its own size word.
    EXPECT_EQ(Address(b), Address(a) + 104 + kBlockOverhead);
    EXPECT_EQ(Address(c), Address(b) + 200 + kBlockOverhead);

    std::vector<WalkedBlock> blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[3].size, 4096 - (104 + 200 + 304) - 3 * kBlockOverhead);
    EXPECT_FALSE(blocks[3].used);

    tlsf_free(tlsf, b); // between two used blocks: stays on its own
    blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_FALSE(blocks[1].used);
    EXPECT_EQ(tlsf_check_pool(pool), 0);

    tlsf_free(tlsf, a); // merges with the free block behind it
    blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size, 104 + 200 + kBlockOverhead);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_FALSE(tlsf_pool_can_be_removed(tlsf, pool));

    tlsf_free(tlsf, c); // merges with both neighbours
    blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 4096u);
    EXPECT_TRUE(tlsf_pool_can_be_removed(tlsf, pool));
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST_F(TlsfHeapTest, SearchSkipsListsWhoseBlocksMightBeTooSmall)
{
    pool_t pool = AddPool(64 * 1024);
    // Free blocks of 520 bytes (list 512..527) and 1024 bytes, each between used blocks.
    void* small = tlsf_memalign(tlsf, 8, 520);
    void* fence1 = tlsf_memalign(tlsf, 8, 24);
    void* large = tlsf_memalign(tlsf, 8, 1024);
    void* fence2 = tlsf_memalign(tlsf, 8, 24);
    ASSERT_TRUE(small && fence1 && large && fence2);
    tlsf_free(tlsf, small);
    tlsf_free(tlsf, large);

    // 513 bytes become 520, which searches from the next list on: the 1024-byte block is split.
    void* ptr = tlsf_memalign(tlsf, 8, 513);
    EXPECT_EQ(ptr, large);
    EXPECT_EQ(tlsf_block_size(ptr), 520u);
    // Small sizes map exactly: a 520-byte request below 512 + 16 is served from the 520 block
    // only when the search starts at its list, which 505..512 bytes do.
    void* exact = tlsf_memalign(tlsf, 8, 505);
    EXPECT_EQ(exact, small);
    EXPECT_EQ(tlsf_block_size(exact), 520u); // the 8 spare bytes cannot form a block

    // Below 256 bytes every multiple of 8 has its own list.
    void* tiny1 = tlsf_memalign(tlsf, 8, 24);
    void* fence3 = tlsf_memalign(tlsf, 8, 24);
    tlsf_free(tlsf, tiny1);
    EXPECT_EQ(tlsf_memalign(tlsf, 8, 17), tiny1);
    EXPECT_NE(fence3, nullptr);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST_F(TlsfHeapTest, AlignedPayloadsLeaveNoGapTooSmallForAFreeBlock)
{
    pool_t pool = AddPool(256 * 1024);
    std::mt19937 random(42);
    std::vector<void*> live;
    for (int step = 0; step < 2000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            const size_t align = size_t(16) << (random() % 5); // 16..256
            void* ptr = tlsf_memalign(tlsf, align, 1 + random() % 300);
            if (ptr == nullptr)
                continue;
            ASSERT_EQ(Address(ptr) % align, 0u);
            live.push_back(ptr);
        }
        else
        {
            const size_t index = random() % live.size();
            tlsf_free(tlsf, live[index]);
            live[index] = live.back();
            live.pop_back();
        }
        for (const WalkedBlock& block : Walk(pool))
            ASSERT_GE(block.size, 24u);
        ASSERT_EQ(tlsf_check_pool(pool), 0);
    }
    for (void* ptr : live)
        tlsf_free(tlsf, ptr);
    EXPECT_TRUE(tlsf_pool_can_be_removed(tlsf, pool));
}

TEST_F(TlsfHeapTest, ReallocationGrowsAndShrinksInPlaceWhenTheNeighbourAllows)
{
    pool_t pool = AddPool(16 * 1024);
    char* first = static_cast<char*>(tlsf_memalign(tlsf, 8, 64));
    char* last = static_cast<char*>(tlsf_memalign(tlsf, 8, 64));
    memset(first, 'f', 64);
    memset(last, 'l', 64);

    // The last block has the free rest of the pool behind it.
    EXPECT_EQ(tlsf_realloc_align(tlsf, last, 8, 4000), last);
    EXPECT_EQ(tlsf_block_size(last), 4000u);
    EXPECT_EQ(std::string(last, 64), std::string(64, 'l'));
    EXPECT_EQ(tlsf_realloc_align_inplace(tlsf, last, 8, 100), last);
    EXPECT_EQ(tlsf_block_size(last), 104u);
    EXPECT_EQ(Walk(pool).size(), 3u); // the trimmed tail merged into the free rest

    // The first block is followed by a used block: in place fails and leaves it alone.
    EXPECT_EQ(tlsf_realloc_align_inplace(tlsf, first, 8, 128), nullptr);
    EXPECT_EQ(tlsf_block_size(first), 64u);
    EXPECT_EQ(std::string(first, 64), std::string(64, 'f'));
    char* moved = static_cast<char*>(tlsf_realloc_align(tlsf, first, 8, 128));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, first);
    EXPECT_EQ(std::string(moved, 64), std::string(64, 'f'));

    // An unaligned payload is never resized in place for a stricter alignment.
    EXPECT_EQ(tlsf_realloc_align_inplace(tlsf, last, 4096, 100), Address(last) % 4096 == 0 ? last : nullptr);
    EXPECT_EQ(tlsf_realloc_align(tlsf, moved, 8, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_realloc_align(tlsf, moved, 8, 0), nullptr); // frees
    EXPECT_EQ(tlsf_check_pool(pool), 0);
    tlsf_free(tlsf, last);
    EXPECT_TRUE(tlsf_pool_can_be_removed(tlsf, pool));

    void* fresh = tlsf_realloc_align_inplace(tlsf, nullptr, 8, 10); // null allocates
    EXPECT_EQ(tlsf_block_size(fresh), 24u);
    tlsf_free(tlsf, fresh);
}

TEST_F(TlsfHeapTest, RemovedPoolNoLongerServesAndOtherPoolsStill)
{
    pool_t first = AddPool(8 * 1024);
    pool_t second = AddPool(8 * 1024);
    void* fromSecond = nullptr;
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i)
        blocks.push_back(tlsf_memalign(tlsf, 8, 300));
    for (void* block : blocks)
    {
        ASSERT_NE(block, nullptr);
        const bool inSecond = Address(block) >= Address(second) && Address(block) < Address(second) + 8 * 1024;
        if (inSecond)
            fromSecond = block;
    }
    EXPECT_NE(fromSecond, nullptr); // both pools served
    for (void* block : blocks)
        tlsf_free(tlsf, block);
    ASSERT_TRUE(tlsf_pool_can_be_removed(tlsf, first));
    ASSERT_TRUE(tlsf_pool_can_be_removed(tlsf, second));

    tlsf_remove_pool(tlsf, first);
    for (int i = 0; i < 20; ++i)
    {
        void* block = tlsf_memalign(tlsf, 8, 300);
        ASSERT_NE(block, nullptr);
        EXPECT_GE(Address(block), Address(second));
        EXPECT_LT(Address(block), Address(second) + 8 * 1024);
    }
    tlsf_remove_pool(tlsf, second); // not empty: only for the test's end, the control is dropped
}

TEST_F(TlsfHeapTest, CheckPoolCountsBlocksThatDisagreeWithTheirPredecessor)
{
    pool_t pool = AddPool(4096);
    void* a = tlsf_memalign(tlsf, 8, 64);
    void* b = tlsf_memalign(tlsf, 8, 64);
    ASSERT_EQ(tlsf_check_pool(pool), 0);
    uint64_t* sizeWord = reinterpret_cast<uint64_t*>(static_cast<char*>(b) - 8);
    *sizeWord |= 2; // claims its predecessor is free
    EXPECT_EQ(tlsf_check_pool(pool), -1);
    *sizeWord &= ~uint64_t(2);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
    tlsf_free(tlsf, a);
    tlsf_free(tlsf, b);
}

TEST_F(TlsfHeapTest, DefaultWalkerPrintsEveryBlock)
{
    pool_t pool = AddPool(1024);
    void* used = tlsf_memalign(tlsf, 8, 40);
    testing::internal::CaptureStdout();
    tlsf_walk_pool(pool, nullptr, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    char expected[256];
    snprintf(expected, sizeof(expected), "\t%p used size: 28 (%p)\n", used, static_cast<char*>(used) - 16);
    EXPECT_EQ(printed.substr(0, strlen(expected)), expected);
    EXPECT_NE(printed.find(" free size: "), std::string::npos);
    tlsf_free(tlsf, used);
}

TEST_F(TlsfHeapTest, RandomSequencesAgreeWithTheReferenceModel)
{
    constexpr size_t kPoolBytes = 512 * 1024;
    pool_t pool = AddPool(kPoolBytes);
    const size_t payloadTotal = kPoolBytes - kPoolOverhead;
    struct Live
    {
        size_t size;
        uint8_t fill;
    };
    std::map<char*, Live> live;
    std::mt19937 random(1234);
    uint8_t nextFill = 1;

    auto holds = [](const char* ptr, size_t size, uint8_t fill)
    { return std::all_of(ptr, ptr + size, [fill](char byte) { return uint8_t(byte) == fill; }); };
    auto pick = [&]() { return std::next(live.begin(), random() % live.size()); };

    for (int step = 0; step < 6000; ++step)
    {
        const uint32_t action = random() % 10;
        const size_t size = 1 + (random() % 4 == 0 ? random() % 20000 : random() % 400);
        const size_t align = size_t(8) << (random() % 4);
        if (live.empty() || action < 4)
        {
            char* ptr = static_cast<char*>(tlsf_memalign(tlsf, align, size));
            if (ptr == nullptr)
                continue; // full
            ASSERT_EQ(Address(ptr) % align, 0u);
            memset(ptr, nextFill, size);
            live[ptr] = {size, nextFill++};
        }
        else if (action < 7)
        {
            auto it = pick();
            ASSERT_TRUE(holds(it->first, it->second.size, it->second.fill));
            tlsf_free(tlsf, it->first);
            live.erase(it);
        }
        else
        {
            auto it = pick();
            const Live old = it->second;
            char* ptr = static_cast<char*>(tlsf_realloc_align(tlsf, it->first, 8, size));
            if (ptr == nullptr)
            {
                ASSERT_TRUE(holds(it->first, old.size, old.fill));
                continue;
            }
            live.erase(it);
            ASSERT_TRUE(holds(ptr, std::min(old.size, size), old.fill));
            memset(ptr, nextFill, size);
            live[ptr] = {size, nextFill++};
        }
        if (nextFill == 0)
            nextFill = 1;

        // The walk shows exactly the live blocks, no two free blocks side by side, and the
        // pool's bytes all accounted for.
        const std::vector<WalkedBlock> blocks = Walk(pool);
        size_t bytes = 0;
        size_t used = 0;
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            bytes += blocks[i].size + (i > 0 ? kBlockOverhead : 0);
            if (blocks[i].used)
            {
                ++used;
                auto found = live.find(static_cast<char*>(blocks[i].ptr));
                ASSERT_NE(found, live.end());
                ASSERT_GE(blocks[i].size, found->second.size);
            }
            else if (i > 0)
            {
                ASSERT_TRUE(blocks[i - 1].used) << "two free neighbours at step " << step;
            }
        }
        ASSERT_EQ(used, live.size());
        ASSERT_EQ(bytes, payloadTotal / 8 * 8);
        ASSERT_EQ(tlsf_check_pool(pool), 0);
    }
    for (auto& [ptr, block] : live)
        tlsf_free(tlsf, ptr);
    EXPECT_TRUE(tlsf_pool_can_be_removed(tlsf, pool));
}
