#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/HeapSuballocator.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

class HeapSuballocatorTest : public ContainerTest
{
};

namespace
{
// Which offsets are handed out, as a plain model of the sub-allocator. Its maximal free runs are
// what the sub-allocator's free blocks must be, since freed neighbours always merge.
class HeapModel
{
public:
    HeapModel(uint64_t size, uint64_t minimumAlignment) : m_Used(size, false), m_MinimumAlignment(minimumAlignment) {}

    std::vector<HeapBlock> FreeRuns() const
    {
        std::vector<HeapBlock> runs;
        for (uint64_t i = 0; i < m_Used.size();)
        {
            if (m_Used[i])
            {
                ++i;
                continue;
            }
            const uint64_t begin = i;
            while (i < m_Used.size() && !m_Used[i])
                ++i;
            runs.push_back({begin, i});
        }
        return runs;
    }

    // The block the sub-allocator must choose: among the free runs that fit even with the worst
    // padding, the smallest size key, then the lowest begin.
    HeapBlock ExpectedAllocation(uint64_t size, uint64_t alignment) const
    {
        alignment = std::max(alignment, m_MinimumAlignment);
        size = (size + alignment - 1) / alignment * alignment;
        const uint32_t a = static_cast<uint32_t>(__builtin_ctzll(alignment));
        bool found = false;
        HeapSizeKey best = {0};
        HeapBlock chosen = kInvalidHeapBlock;
        for (const HeapBlock& run : FreeRuns())
        {
            const uint32_t k = HeapSizeKey::AlignmentBitsOf(run.begin);
            const uint64_t needed = k < a ? size + ((uint64_t(1) << a) - (uint64_t(1) << k)) : size;
            const HeapSizeKey key = HeapSizeKey::Make(run.size(), k);
            if (run.size() < needed || key < HeapSizeKey::Make(size, a))
                continue;
            if (!found || key < best)
            {
                found = true;
                best = key;
                chosen = run;
            }
        }
        if (!found)
            return kInvalidHeapBlock;
        const uint64_t begin = (chosen.begin + alignment - 1) / alignment * alignment;
        return {begin, begin + size};
    }

    bool AllFree(uint64_t begin, uint64_t end) const
    {
        return end <= m_Used.size() &&
               std::none_of(m_Used.begin() + begin, m_Used.begin() + end, [](bool u) { return u; });
    }

    void Mark(uint64_t begin, uint64_t end, bool used)
    {
        std::fill(m_Used.begin() + begin, m_Used.begin() + end, used);
    }
    void Resize(uint64_t size) { m_Used.resize(size, false); }
    uint64_t FreeBytes() const { return static_cast<uint64_t>(std::count(m_Used.begin(), m_Used.end(), false)); }
    uint64_t Size() const { return m_Used.size(); }

private:
    std::vector<bool> m_Used;
    uint64_t m_MinimumAlignment;
};
} // namespace

TEST_F(HeapSuballocatorTest, HandsOutNeighboursAndMergesThemBack)
{
    HeapSuballocator heap(1000, 1);
    EXPECT_EQ(heap.GetFreeBytes(), 1000u);
    const HeapBlock a = heap.Allocate(100, 1);
    const HeapBlock b = heap.Allocate(10, 1);
    EXPECT_EQ(a, (HeapBlock{0, 100}));
    EXPECT_EQ(b, (HeapBlock{100, 110}));
    EXPECT_EQ(heap.GetFreeBytes(), 890u);
    heap.Release(a);
    EXPECT_TRUE(heap.ValidateInternalState());
    heap.Release(b);
    EXPECT_TRUE(heap.ValidateInternalState());
    EXPECT_EQ(heap.GetFreeBytes(), 1000u);
    EXPECT_TRUE(heap.IsFree({0, 1000})) << "the free blocks did not merge into one";
}

TEST_F(HeapSuballocatorTest, AlignsTheBeginAndFreesThePadding)
{
    HeapSuballocator heap(1000, 1);
    const HeapBlock head = heap.Allocate(100, 1);
    const HeapBlock aligned = heap.Allocate(10, 64);
    EXPECT_EQ(aligned, (HeapBlock{128, 192})) << "the size is rounded up to the alignment";
    EXPECT_TRUE(heap.IsFree({100, 128}));
    EXPECT_TRUE(heap.IsFree({192, 1000}));
    EXPECT_EQ(heap.GetFreeBytes(), 1000u - 100 - 64);
    heap.Release(head);
    heap.Release(aligned);
    EXPECT_TRUE(heap.IsFree({0, 1000}));

    HeapSuballocator coarse(1000, 16);
    EXPECT_EQ(coarse.Allocate(5, 1), (HeapBlock{0, 16})) << "the minimum alignment applies to every request";
    EXPECT_EQ(coarse.Allocate(17, 0), (HeapBlock{16, 48}));
    EXPECT_TRUE(coarse.ValidateInternalState());
}

TEST_F(HeapSuballocatorTest, ReallocatesInPlaceOnlyIntoAFreeFollowingRange)
{
    HeapSuballocator heap(1000, 1);
    HeapBlock a = heap.Allocate(100, 1);
    const HeapBlock b = heap.Allocate(100, 1);
    EXPECT_EQ(heap.TryReallocate(a, 150), kInvalidHeapBlock) << "the next range is in use";
    EXPECT_TRUE(heap.ValidateInternalState());
    EXPECT_EQ(heap.GetFreeBytes(), 800u);

    a = heap.TryReallocate(a, 60);
    EXPECT_EQ(a, (HeapBlock{0, 60}));
    EXPECT_TRUE(heap.IsFree({60, 100}));
    a = heap.TryReallocate(a, 100);
    EXPECT_EQ(a, (HeapBlock{0, 100}));
    EXPECT_EQ(heap.TryReallocate(a, 100), a);

    heap.Release(b);
    a = heap.TryReallocate(a, 900);
    EXPECT_EQ(a, (HeapBlock{0, 900}));
    EXPECT_TRUE(heap.IsFree({900, 1000}));
    EXPECT_EQ(heap.TryReallocate(a, 1001), kInvalidHeapBlock);
    EXPECT_EQ(heap.GetFreeBytes(), 100u);
    EXPECT_TRUE(heap.ValidateInternalState());
}

TEST_F(HeapSuballocatorTest, ResizesTheHeapAtAFreeEnd)
{
    HeapSuballocator heap(1000, 1);
    const HeapBlock tail = heap.Allocate(1000, 1);
    heap.Release(tail);
    const HeapBlock head = heap.Allocate(400, 1);
    EXPECT_TRUE(heap.TryResizeHeap(500));
    EXPECT_EQ(heap.GetHeapSize(), 500u);
    EXPECT_EQ(heap.GetFreeBytes(), 100u);
    EXPECT_TRUE(heap.TryResizeHeap(2000));
    EXPECT_TRUE(heap.IsFree({400, 2000})) << "growth merges with the free tail";
    const HeapBlock end = heap.Allocate(1600, 1);
    EXPECT_EQ(end, (HeapBlock{400, 2000}));
    EXPECT_FALSE(heap.TryResizeHeap(1999)) << "the end of the range is in use";
    EXPECT_EQ(heap.GetHeapSize(), 2000u);
    heap.Release(end);
    EXPECT_TRUE(heap.TryResizeHeap(400));
    EXPECT_EQ(heap.GetFreeBytes(), 0u);
    EXPECT_FALSE(heap.TryResizeHeap(399));
    heap.Release(head);
    EXPECT_TRUE(heap.TryResizeHeap(0));
    EXPECT_EQ(heap.GetFreeBytes(), 0u);
    EXPECT_TRUE(heap.ValidateInternalState());
}

TEST_F(HeapSuballocatorTest, MarksARangeInsideAFreeBlockAsAllocated)
{
    HeapSuballocator heap(1000, 1);
    EXPECT_TRUE(heap.TryMarkBlockAsAllocated({300, 400}));
    EXPECT_FALSE(heap.IsFree({300, 400}));
    EXPECT_FALSE(heap.IsFree({250, 310}));
    EXPECT_TRUE(heap.IsFree({0, 300}));
    EXPECT_TRUE(heap.IsFree({400, 1000}));
    EXPECT_EQ(heap.GetFreeBytes(), 900u);
    EXPECT_FALSE(heap.TryMarkBlockAsAllocated({350, 500}));
    EXPECT_FALSE(heap.TryMarkBlockAsAllocated({900, 1001}));
    heap.Release({300, 400});
    EXPECT_TRUE(heap.IsFree({0, 1000}));
    EXPECT_TRUE(heap.ValidateInternalState());
}

TEST_F(HeapSuballocatorTest, RefusesBadArgumentsWithAnErrorAndChangesNothing)
{
    HeapSuballocator heap(1000, 1);
    const HeapBlock a = heap.Allocate(100, 1);
    const HeapBlock b = heap.Allocate(100, 1);
    heap.Release(b);

    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"cannot allocate 0 bytes", [&] { EXPECT_EQ(heap.Allocate(0, 1), kInvalidHeapBlock); }},
        {"alignment 3 is not a power of two", [&] { EXPECT_EQ(heap.Allocate(10, 3), kInvalidHeapBlock); }},
        {"alignment 4294967296 is not a power of two of at most 2^31",
         [&] { EXPECT_EQ(heap.Allocate(10, uint64_t(1) << 32), kInvalidHeapBlock); }},
        {"cannot release [100, 200): not an allocated block", [&] { heap.Release(b); }},
        {"cannot release [0, 50): not an allocated block",
         [&] {
             heap.Release({0, 50});
         }},
        {"cannot release [0, 200): not an allocated block",
         [&] {
             heap.Release({0, 200});
         }},
        {"cannot release [5000, 6000): not an allocated block",
         [&] {
             heap.Release({5000, 6000});
         }},
        {"cannot reallocate [100, 200): not an allocated block",
         [&] { EXPECT_EQ(heap.TryReallocate(b, 50), kInvalidHeapBlock); }},
        {"cannot reallocate to 0 bytes", [&] { EXPECT_EQ(heap.TryReallocate(a, 0), kInvalidHeapBlock); }},
        {"cannot resize the heap to 1152921504606846976 bytes",
         [&] { EXPECT_FALSE(heap.TryResizeHeap(uint64_t(1) << 60)); }},
        {"cannot query [10, 10): not a valid range",
         [&] {
             EXPECT_FALSE(heap.IsFree({10, 10}));
         }},
        {"cannot mark [700, 600): not a valid range",
         [&] {
             EXPECT_FALSE(heap.TryMarkBlockAsAllocated({700, 600}));
         }},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        c.call();
        EXPECT_TRUE(heap.ValidateInternalState()) << c.message;
        EXPECT_EQ(heap.GetFreeBytes(), 900u) << c.message;
        EXPECT_EQ(heap.GetHeapSize(), 1000u) << c.message;
    }
    EXPECT_EQ(heap.Allocate(2000, 1), kInvalidHeapBlock) << "too large to fit: a plain refusal";
    heap.Release(a);
    EXPECT_TRUE(heap.IsFree({0, 1000}));
}

TEST_F(HeapSuballocatorTest, RoundsABadMinimumAlignmentUp)
{
    LogCapture log;
    log.Expect(LogType_Error, "HeapSuballocator: minimum alignment 12 is not a power of two; using 16");
    HeapSuballocator heap(1000, 12);
    EXPECT_EQ(heap.Allocate(20, 1), (HeapBlock{0, 32}));
}

TEST_F(HeapSuballocatorTest, AgreesWithAPlainModelOnRandomSequences)
{
    struct Config
    {
        uint64_t size;
        uint32_t minimumAlignment;
    };
    const Config configs[] = {{4096, 1}, {3001, 8}, {777, 4}};
    const uint64_t alignments[] = {0, 1, 2, 4, 8, 16, 64, 256};
    std::mt19937 random(31337);
    for (const Config& config : configs)
    {
        SCOPED_TRACE(testing::Message() << "heap " << config.size << " minimum alignment " << config.minimumAlignment);
        HeapSuballocator heap(config.size, config.minimumAlignment);
        HeapModel model(config.size, config.minimumAlignment);
        std::vector<HeapBlock> live;
        std::vector<HeapBlock> released;
        LogCapture log;
        log.Expect(LogType_Error, "not an allocated block");
        size_t refused = 0;

        for (int step = 0; step < 5001 && !HasFailure(); ++step)
        {
            const uint32_t action = random() % 100;
            if (action < 40 || live.empty())
            {
                const uint64_t size = 1 + random() % 300;
                const uint64_t alignment = alignments[random() % std::size(alignments)];
                const HeapBlock expected = model.ExpectedAllocation(size, alignment);
                const HeapBlock block = heap.Allocate(size, alignment);
                ASSERT_EQ(block, expected) << "size " << size << " alignment " << alignment;
                if (block != kInvalidHeapBlock)
                {
                    model.Mark(block.begin, block.end, true);
                    live.push_back(block);
                }
            }
            else if (action < 70)
            {
                const size_t index = random() % live.size();
                const HeapBlock block = live[index];
                live[index] = live.back();
                live.pop_back();
                heap.Release(block);
                model.Mark(block.begin, block.end, false);
                released.push_back(block);
            }
            else if (action < 82)
            {
                const size_t index = random() % live.size();
                const HeapBlock block = live[index];
                const uint64_t newSize = 1 + random() % 400;
                const uint64_t newEnd = block.begin + newSize;
                const bool fits = newEnd <= block.end || model.AllFree(block.end, newEnd);
                const HeapBlock result = heap.TryReallocate(block, newSize);
                ASSERT_EQ(result, fits ? (HeapBlock{block.begin, newEnd}) : kInvalidHeapBlock);
                if (fits)
                {
                    model.Mark(block.begin, block.end, false);
                    model.Mark(block.begin, newEnd, true);
                    live[index] = result;
                }
            }
            else if (action < 88)
            {
                const uint64_t newSize = config.size / 2 + random() % config.size;
                const bool fits = newSize >= model.Size() || model.AllFree(newSize, model.Size());
                ASSERT_EQ(heap.TryResizeHeap(newSize), fits) << "resize to " << newSize;
                if (fits)
                    model.Resize(newSize);
            }
            else if (action < 94)
            {
                const uint64_t begin = random() % model.Size();
                const uint64_t end = std::min<uint64_t>(model.Size(), begin + 1 + random() % 64);
                const bool fits = model.AllFree(begin, end);
                ASSERT_EQ(heap.TryMarkBlockAsAllocated({begin, end}), fits);
                if (fits)
                {
                    model.Mark(begin, end, true);
                    live.push_back({begin, end});
                }
            }
            else if (!released.empty())
            {
                // Released again, or a piece of a live block: refused unless it is a live block.
                HeapBlock bad = released[random() % released.size()];
                if (random() % 2 == 0)
                {
                    const HeapBlock& owner = live[random() % live.size()];
                    bad = {owner.begin, owner.begin + (owner.size() + 1) / 2 + (owner.size() == 1 ? 1 : 0)};
                }
                if (std::find(live.begin(), live.end(), bad) != live.end())
                    continue;
                heap.Release(bad);
                ++refused;
            }

            ASSERT_EQ(heap.GetFreeBytes(), model.FreeBytes());
            ASSERT_EQ(heap.GetHeapSize(), model.Size());
            if (step % 16 == 0)
            {
                ASSERT_TRUE(heap.ValidateInternalState());
                for (const HeapBlock& run : model.FreeRuns())
                    ASSERT_TRUE(heap.IsFree(run)) << "[" << run.begin << ", " << run.end << ") is not one free block";
            }
        }
        EXPECT_EQ(log.Count(LogType_Error), refused);
        for (const HeapBlock& block : live)
            heap.Release(block);
        EXPECT_TRUE(heap.ValidateInternalState());
        EXPECT_EQ(heap.GetFreeBytes(), heap.GetHeapSize());
        EXPECT_TRUE(heap.IsFree({0, heap.GetHeapSize()}));
    }
}
