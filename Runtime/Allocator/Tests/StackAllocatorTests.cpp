#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "External/platkit/SystemHeap.h"
#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/TrackOverflowStackAllocator.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{

// A buffer from the system heap for stacks over fixed memory.
class Buffer
{
public:
    explicit Buffer(size_t size) : m_Data(OxlenClassic::SystemHeap_Allocate(size, 64)) {}
    ~Buffer() { OxlenClassic::SystemHeap_Free(m_Data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    void* Get() const { return m_Data; }

private:
    void* m_Data;
};

// A reservation of the memory manager's virtual allocator with its first bytes committed.
class Reservation
{
public:
    Reservation(size_t reserved, size_t committed)
        : m_VirtualAllocator(MemoryManager::InitializeMemoryLazily()->GetVirtualAllocator()), m_Reserved(reserved),
          m_Start(m_VirtualAllocator.ReserveMemoryBlock(reserved, 0))
    {
        m_VirtualAllocator.CommitMemory(m_Start, committed);
    }
    ~Reservation()
    {
        m_VirtualAllocator.DecommitMemory(m_Start, m_Reserved);
        m_VirtualAllocator.ReleaseMemoryBlock(m_Start, m_Reserved);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    void* Get() const { return m_Start; }
    LowLevelVirtualAllocator* GetVirtualAllocator() const { return &m_VirtualAllocator; }

private:
    MemoryManager::VirtualAllocator& m_VirtualAllocator;
    size_t m_Reserved;
    void* m_Start;
};

// Refuses every commit: growth of a stack fails.
class RefusingCommitAllocator final : public LowLevelVirtualAllocator
{
public:
    RefusingCommitAllocator() : LowLevelVirtualAllocator(4096) {}
    void* ReserveMemoryBlock(size_t, BlockInfo) override { return nullptr; }
    void ReleaseMemoryBlock(void*, size_t) override {}
    size_t CommitMemory(void*, size_t) override { return 0; }
    size_t DecommitMemory(void*, size_t size) override { return size; }
    void* GetMemoryBlockFromPointer(const void*) const override { return nullptr; }
    BlockInfo GetBlockInfoFromPointer(const void*) const override { return 0; }
};

template <typename Mode>
class StackAllocatorModes : public testing::Test
{
protected:
    static constexpr AllocatorMode kMode = Mode::value;
    using Stack = StackAllocator<Mode::value>;
    static constexpr size_t kHeader = Stack::kHeaderSize;
};

using Modes = testing::Types<std::integral_constant<AllocatorMode, kAllocatorModeNormal>,
                             std::integral_constant<AllocatorMode, kAllocatorModeRecordCallstacks>>;
TYPED_TEST_SUITE(StackAllocatorModes, Modes);

TYPED_TEST(StackAllocatorModes, FillsA32KBStackExactlyThenCountsTheOverflow)
{
    using Stack = typename TestFixture::Stack;
    constexpr size_t kHeader = TestFixture::kHeader;
    Buffer buffer(32 * kKB);
    Stack stack(buffer.Get(), 32 * kKB, "TEST_STACK");
    const uintptr_t start = Address(buffer.Get());

    void* first = stack.Allocate(1, 16);
    EXPECT_EQ(Address(first), start + kHeader);
    // The next slot starts at the first block's end rounded up to 16.
    const size_t rest = 32 * kKB - (2 * kHeader + 16);
    void* second = stack.Allocate(rest, 16);
    EXPECT_EQ(Address(second), start + 2 * kHeader + 16);
    EXPECT_EQ(Address(second) + rest, start + 32 * kKB);
    memset(second, 0x5A, rest);

    EXPECT_EQ(stack.Allocate(1, 16), nullptr);
    EXPECT_EQ(stack.GetOverflowCount(), 1u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), rest + 1);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 2 * kHeader + 15);
    EXPECT_EQ(stack.GetReservedMemorySize(), 32 * kKB);
    EXPECT_EQ(stack.GetPtrSize(second), rest);
    EXPECT_EQ(stack.GetProfilerHeader(second), nullptr);

    stack.Deallocate(second);
    stack.Deallocate(first);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), rest + 1);
}

TYPED_TEST(StackAllocatorModes, AlignmentRaisesToSixteenAndGivesAlignedBlocks)
{
    using Stack = typename TestFixture::Stack;
    constexpr size_t kHeader = TestFixture::kHeader;
    Buffer buffer(16 * kKB);
    Stack stack(buffer.Get(), 16 * kKB, "TEST_STACK");
    const uintptr_t start = Address(buffer.Get());

    void* small = stack.Allocate(8, 4);
    EXPECT_EQ(Address(small), start + kHeader);
    // 64: the header slot is rounded up to a multiple of 64 as well.
    void* aligned = stack.Allocate(8, 64);
    const size_t slot64 = (kHeader + 63) / 64 * 64;
    EXPECT_EQ(Address(aligned) % 64, 0u);
    EXPECT_EQ(Address(aligned), (start + kHeader + 8 + 63) / 64 * 64 + slot64);
    // 48 is a multiple of 16, not a power of two.
    void* odd = stack.Allocate(8, 48);
    EXPECT_EQ(Address(odd) % 48, 0u);
    stack.FreeAllStackAllocations();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
}

TYPED_TEST(StackAllocatorModes, MiddleFreeIsReclaimedOnlyWithTheBlocksAboveIt)
{
    using Stack = typename TestFixture::Stack;
    Buffer buffer(16 * kKB);
    Stack stack(buffer.Get(), 16 * kKB, "TEST_STACK");

    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 400u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2u);

    // b's memory still lies below c: the next block goes above c.
    void* d = stack.Allocate(200, 16);
    EXPECT_GT(Address(d), Address(c));
    stack.Deallocate(d);
    stack.Deallocate(c); // pops c and the freed b
    void* e = stack.Allocate(200, 16);
    EXPECT_EQ(e, b);
    stack.Deallocate(e);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
}

TEST(StackAllocator, DeallocateOfNullSucceedsAndForeignPointersAreRefusedWithAWarning)
{
    Buffer buffer(8 * kKB);
    StackAllocator<kAllocatorModeNormal> stack(buffer.Get(), 8 * kKB, "TEST_STACK");
    void* a = stack.Allocate(64, 16);
    void* b = stack.Allocate(64, 16);
    void* c = stack.Allocate(64, 16);
    stack.Deallocate(b);

    EXPECT_TRUE(stack.TryDeallocate(nullptr));
    int outside = 0;
    EXPECT_FALSE(stack.TryDeallocate(&outside));
    // Freed already, above the top, inside a block: none of them is a block of this stack now.
    EXPECT_FALSE(stack.TryDeallocate(b));
    EXPECT_FALSE(stack.TryDeallocate(static_cast<char*>(c) + 4096));
    EXPECT_FALSE(stack.TryDeallocate(static_cast<char*>(a) + 8));
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 128u);

    LogCapture log;
    stack.Deallocate(nullptr);
    stack.Deallocate(&outside);
    EXPECT_EQ(log.Texts(LogType_Warning),
              std::vector<std::string>{
                  "Calling Deallocate on pointer, that can not be deallocated by allocator TEST_STACK\n"});
    EXPECT_FALSE(stack.Contains(&outside));
    EXPECT_TRUE(stack.Contains(a));
    stack.Deallocate(c);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, RequestsBeyondCommittedGrowWithinTheMaximum)
{
    Reservation range(64 * kKB, 16 * kKB);
    StackAllocator<kAllocatorModeNormal> stack(range.Get(), 16 * kKB, 64 * kKB, "TEST_STACK",
                                               range.GetVirtualAllocator());
    EXPECT_EQ(stack.GetReservedMemorySize(), 16 * kKB);

    EXPECT_EQ(stack.Allocate(70 * kKB, 16), nullptr);
    EXPECT_EQ(stack.GetOverflowCount(), 1u);
    EXPECT_EQ(stack.GetCommittedSize(), 16 * kKB);

    void* block = stack.Allocate(20 * kKB, 16);
    ASSERT_NE(block, nullptr);
    memset(block, 0x3C, 20 * kKB);
    // Commits are whole pages: 16 bytes of header and 20 KB need 24 KB.
    EXPECT_EQ(stack.GetCommittedSize(), 24 * kKB);
    EXPECT_EQ(stack.GetReservedMemorySize(), 24 * kKB);
    EXPECT_EQ(stack.GetInitialBlockSize(), 16 * kKB);
    EXPECT_TRUE(stack.Contains(static_cast<char*>(block) + 20 * kKB - 1));
    stack.Deallocate(block);
    EXPECT_EQ(stack.GetOverflowCount(), 1u);
}

TEST(StackAllocator, FailedCommitRefusesAndLeavesTheStackUnchanged)
{
    Buffer buffer(64 * kKB);
    RefusingCommitAllocator refusing;
    StackAllocator<kAllocatorModeNormal> stack(buffer.Get(), 4 * kKB, 64 * kKB, "TEST_STACK", &refusing);
    void* small = stack.Allocate(100, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(stack.Allocate(8 * kKB, 16), nullptr);
    EXPECT_EQ(stack.GetOverflowCount(), 0u); // it fits the maximum; the commit failed
    EXPECT_EQ(stack.GetCommittedSize(), 4 * kKB);
    // Growing in place needs the same commit: refused, the block keeps its size.
    EXPECT_EQ(stack.Reallocate(small, 8 * kKB, 16), nullptr);
    EXPECT_EQ(stack.GetPtrSize(small), 100u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(stack.Allocate(16, 16), static_cast<char*>(small) + 112 + 16);
}

TEST(StackAllocator, ReallocateRules)
{
    Buffer buffer(16 * kKB);
    StackAllocator<kAllocatorModeNormal> stack(buffer.Get(), 16 * kKB, "TEST_STACK");

    // Null allocates.
    char* top = static_cast<char*>(stack.Reallocate(nullptr, 100, 16));
    ASSERT_NE(top, nullptr);
    memset(top, 0x11, 100);
    // The top grows and shrinks in place.
    EXPECT_EQ(stack.Reallocate(top, 4000, 16), top);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 4000u);
    EXPECT_EQ(stack.Reallocate(top, 50, 16), top);
    EXPECT_EQ(stack.GetPtrSize(top), 50u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 4000u);

    // A larger alignment that the block does not meet moves it with its contents.
    const size_t offset = Address(top) % 256;
    char* moved = static_cast<char*>(stack.Reallocate(top, 50, offset == 0 ? 512 : 256));
    ASSERT_NE(moved, top);
    EXPECT_EQ(Address(moved) % 256, 0u);
    EXPECT_EQ(moved[0], 0x11);
    EXPECT_EQ(moved[49], 0x11);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 50u);

    // A block below the top shrinks in place but moves to grow.
    char* above = static_cast<char*>(stack.Allocate(64, 16));
    EXPECT_EQ(stack.Reallocate(moved, 20, 16), moved);
    char* grown = static_cast<char*>(stack.Reallocate(moved, 200, 16));
    EXPECT_GT(Address(grown), Address(above));
    EXPECT_EQ(grown[19], 0x11);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 264u);

    // Growth beyond the maximum fails and the block stays valid.
    EXPECT_EQ(stack.Reallocate(grown, 20 * kKB, 16), nullptr);
    EXPECT_EQ(stack.GetPtrSize(grown), 200u);
    int outside = 0;
    EXPECT_EQ(stack.Reallocate(&outside, 8, 16), nullptr);

    stack.Deallocate(grown);
    stack.Deallocate(above);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
}

TEST(StackAllocator, LeakGuardReportsTheBlocksLeftAllocated)
{
    Buffer buffer(8 * kKB);
    StackAllocator<kAllocatorModeNormal> stack(buffer.Get(), 8 * kKB, "TEST_STACK");
    void* before = stack.Allocate(10, 16);

    {
        LogCapture log;
        stack.BeginLeakGuard();
        void* freed = stack.Allocate(20, 16);
        void* leaked = stack.Allocate(24, 16);
        void* freedAbove = stack.Allocate(30, 16);
        stack.Deallocate(freedAbove);
        stack.Deallocate(freed);
        stack.EndLeakGuardAndReportSummary();
        EXPECT_EQ(log.Texts(LogType_Warning),
                  (std::vector<std::string>{"Internal: Stack allocator TEST_STACK has leaked allocations, size 1\n",
                                            "To Debug, run app with -diag-temp-memory-leak-validation cmd line "
                                            "argument. This will output the callstacks of the leaked allocations.\n"}));
        char expected[64];
        snprintf(expected, sizeof(expected), "Allocation of 24 bytes at %p\n", leaked);
        EXPECT_EQ(log.Texts(LogType_Log), std::vector<std::string>{expected});
        stack.Deallocate(leaked);
    }
    {
        LogCapture log;
        stack.BeginLeakGuard();
        stack.Deallocate(stack.Allocate(20, 16));
        stack.EndLeakGuardAndReportSummary();
        EXPECT_TRUE(log.Entries().empty());
    }
    {
        // The remembered top was freed inside the guard: every block left is reported.
        LogCapture log;
        stack.BeginLeakGuard();
        stack.Deallocate(before);
        // Aligned to 64, the first new block does not start where the remembered one did.
        void* first = stack.Allocate(40, 64);
        ASSERT_NE(first, before);
        void* second = stack.Allocate(48, 16);
        stack.EndLeakGuardAndReportSummary();
        EXPECT_EQ(log.Texts(LogType_Warning).size(), 2u);
        EXPECT_EQ(log.Texts(LogType_Warning)[0],
                  "Internal: Stack allocator TEST_STACK has leaked allocations, size 1\n");
        EXPECT_EQ(log.Count(LogType_Log), 2u);
        stack.Deallocate(second);
        stack.Deallocate(first);
    }
}

TEST(StackAllocator, CallstackModeRecordsAndReportsTheAllocatingStack)
{
    using Stack = StackAllocator<kAllocatorModeRecordCallstacks>;
    Buffer buffer(8 * kKB);
    auto* stack = new Stack(buffer.Get(), 8 * kKB, "TEST_DBG_STACK");

    stack->BeginLeakGuard();
    void* leaked = stack->Allocate(24, 16);
    {
        LogCapture log;
        stack->EndLeakGuardAndReportSummary();
        // No hint to run with the switch: this is the mode it asks for.
        EXPECT_EQ(
            log.Texts(LogType_Warning),
            std::vector<std::string>{"Internal: Stack allocator TEST_DBG_STACK has leaked allocations, size 1\n"});
        const std::vector<std::string> logged = log.Texts(LogType_Log);
        ASSERT_EQ(logged.size(), 1u);
        char first[64];
        snprintf(first, sizeof(first), "Allocation of 24 bytes at %p\n", leaked);
        EXPECT_EQ(logged[0].rfind(first, 0), 0u);
        EXPECT_GT(logged[0].size(), strlen(first) + 1); // followed by the call stack
    }

    static void* const* s_Frames;
    static size_t s_Depth;
    stack->WalkAllocations(
        [](void*, size_t, void* const* frames, size_t depth, const BaseAllocator::AllocationReportingData&)
        {
            s_Frames = frames;
            s_Depth = depth;
        },
        nullptr, nullptr);
    EXPECT_EQ(s_Depth, Stack::kCallstackDepth);
    ASSERT_NE(s_Frames, nullptr);
    EXPECT_NE(s_Frames[0], nullptr);
    // The recorded addresses end where the block starts.
    EXPECT_EQ(Address(s_Frames + Stack::kCallstackDepth), Address(leaked));

    LogCapture log;
    delete stack;
    const std::vector<std::string> logged = log.Texts(LogType_Log);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "StackAllocator \"TEST_DBG_STACK\" leaking memory:\n");
}

TEST(StackAllocator, WalkReportsRegionsAndLiveBlocksFromTheTop)
{
    struct Seen
    {
        std::vector<std::string> regions;
        std::vector<uint64_t> regionSizes;
        int regionEnds = 0;
        std::vector<void*> blocks;
        std::vector<BaseAllocator::AllocationReportingData> data;
    };
    static Seen s_Seen;
    s_Seen = Seen();

    Buffer buffer(8 * kKB);
    StackAllocator<kAllocatorModeNormal> stack(buffer.Get(), 8 * kKB, "TEST_STACK");
    void* a = stack.Allocate(10, 16);
    void* freed = stack.Allocate(10, 16);
    void* b = stack.Allocate(30, 64);
    stack.Deallocate(freed);

    stack.WalkAllocations(
        [](void* block, size_t, void* const* frames, size_t depth, const BaseAllocator::AllocationReportingData& data)
        {
            EXPECT_EQ(frames, nullptr);
            EXPECT_EQ(depth, 0u);
            s_Seen.blocks.push_back(block);
            s_Seen.data.push_back(data);
        },
        [](const BaseAllocator::MemoryRegionReportingData& region)
        {
            s_Seen.regions.push_back(region.name);
            s_Seen.regionSizes.push_back(region.size);
        },
        [] { ++s_Seen.regionEnds; });

    EXPECT_EQ(s_Seen.regions, (std::vector<std::string>{"Stack Allocator: TEST_STACK: Virtual Memory Block",
                                                        "Stack Allocator: TEST_STACK: Memory Block"}));
    EXPECT_EQ(s_Seen.regionSizes, (std::vector<uint64_t>{8 * kKB, 8 * kKB}));
    EXPECT_EQ(s_Seen.regionEnds, 2);
    ASSERT_EQ(s_Seen.blocks, (std::vector<void*>{b, a}));
    EXPECT_EQ(Address(s_Seen.data[0].blockStart), Address(b) - 64);
    EXPECT_EQ(s_Seen.data[0].blockSize, 30u + 64);
    EXPECT_EQ(s_Seen.data[0].overhead, 64);
    EXPECT_EQ(s_Seen.data[1].overhead, 16);
    EXPECT_EQ(s_Seen.data[1].padding, 0u);
    EXPECT_EQ(s_Seen.data[1].profilerHeader, nullptr);

    s_Seen = Seen();
    stack.WalkAllocationsSimple([](const BaseAllocator::MemoryRegionReportingData& region)
                                { s_Seen.regions.push_back(region.name); },
                                [] { ++s_Seen.regionEnds; });
    EXPECT_EQ(s_Seen.regions.size(), 2u);
    EXPECT_EQ(s_Seen.regionEnds, 2);
    stack.FreeAllStackAllocations();
}

TEST(StackAllocator, StatisticsPrintTheBlockSizesAndOverflows)
{
    Buffer buffer(32 * kKB);
    StackAllocator<kAllocatorModeNormal> stack(buffer.Get(), 32 * kKB, "TEST_STACK");
    stack.Deallocate(stack.Allocate(2000, 16));
    EXPECT_EQ(stack.Allocate(64 * kKB, 16), nullptr);
    LogCapture log;
    stack.PrintDetailedMemoryStatistics(1);
    EXPECT_EQ(Joined(log.Texts(LogType_Debug)), "    [TEST_STACK]\n"
                                                "      Initial Block Size 32.0 KB\n"
                                                "      Current Block Size 32.0 KB\n"
                                                "      Peak Allocated Bytes 2.0 KB\n"
                                                "      Overflow Count 1\n");
}

// The stack's placement rules over plain block records.
class StackModel
{
public:
    struct Block
    {
        uintptr_t p;
        size_t size;
        size_t alignment;
        bool freed;
        unsigned char pattern;
    };

    StackModel(uintptr_t start, size_t size) : m_Start(start), m_Size(size) {}

    // The address the stack must hand out, or 0 when it must refuse.
    uintptr_t Place(size_t size, size_t alignment) const
    {
        const uintptr_t from = m_Chain.empty() ? m_Start : m_Chain.back().p + m_Chain.back().size;
        const uintptr_t p = (from + alignment - 1) / alignment * alignment + alignment;
        return p + size - m_Start > m_Size ? 0 : p;
    }
    void Push(uintptr_t p, size_t size, size_t alignment, unsigned char pattern)
    {
        m_Chain.push_back({p, size, alignment, false, pattern});
    }
    void Free(size_t index)
    {
        m_Chain[index].freed = true;
        while (!m_Chain.empty() && m_Chain.back().freed)
            m_Chain.pop_back();
    }
    bool CanGrowInPlace(size_t index, size_t size) const
    {
        const Block& block = m_Chain[index];
        if (index + 1 != m_Chain.size())
            return false;
        // Reallocations here always ask for 16.
        const uintptr_t used = (block.p + block.size + 15) / 16 * 16;
        return size - block.size <= m_Size - (used - m_Start);
    }

    std::vector<size_t> LiveIndices() const
    {
        std::vector<size_t> live;
        for (size_t i = 0; i < m_Chain.size(); ++i)
        {
            if (!m_Chain[i].freed)
                live.push_back(i);
        }
        return live;
    }
    size_t Allocated() const
    {
        size_t total = 0;
        for (const Block& block : m_Chain)
            total += block.freed ? 0 : block.size;
        return total;
    }
    // Header and padding bytes: each live block's distance from the end of the block below it.
    size_t BookKeeping() const
    {
        size_t total = 0;
        for (size_t i = 0; i < m_Chain.size(); ++i)
        {
            const uintptr_t below = i == 0 ? m_Start : m_Chain[i - 1].p + m_Chain[i - 1].size;
            total += m_Chain[i].freed ? 0 : m_Chain[i].p - below;
        }
        return total;
    }

    std::vector<Block> m_Chain;

private:
    uintptr_t m_Start;
    size_t m_Size;
};

TEST(StackAllocator, RandomSequenceFollowsThePlacementRules)
{
    constexpr size_t kSize = 64 * kKB;
    Buffer buffer(kSize);
    StackAllocator<kAllocatorModeNormal> stack(buffer.Get(), kSize, "TEST_STACK");
    StackModel model(Address(buffer.Get()), kSize);
    std::mt19937 random(20240611);
    size_t overflows = 0;

    const auto check = [&](int step)
    {
        ASSERT_EQ(stack.GetAllocatedMemorySize(), model.Allocated()) << "step " << step;
        ASSERT_EQ(stack.GetNumberOfAllocations(), model.LiveIndices().size()) << "step " << step;
        ASSERT_EQ(stack.GetBookKeepingMemorySize(), model.BookKeeping()) << "step " << step;
        ASSERT_EQ(stack.GetOverflowCount(), overflows) << "step " << step;
    };

    for (int step = 0; step < 20000; ++step)
    {
        const std::vector<size_t> live = model.LiveIndices();
        const unsigned action = random() % 10;
        if (live.empty() || action < 5)
        {
            const size_t size = 1 + random() % (random() % 8 == 0 ? 6000 : 300);
            const size_t alignment = size_t(16) << (random() % 3);
            const uintptr_t expected = model.Place(size, alignment);
            void* p = stack.Allocate(size, static_cast<int>(alignment));
            ASSERT_EQ(Address(p), expected) << "step " << step;
            if (p == nullptr)
            {
                ++overflows;
                continue;
            }
            const unsigned char pattern = static_cast<unsigned char>(random());
            memset(p, pattern, size);
            model.Push(expected, size, alignment, pattern);
        }
        else if (action < 9)
        {
            // Mostly the top, sometimes a block below it.
            const size_t index = random() % 3 == 0 ? live[random() % live.size()] : live.back();
            StackModel::Block block = model.m_Chain[index];
            for (size_t i = 0; i < block.size; ++i)
                ASSERT_EQ(reinterpret_cast<unsigned char*>(block.p)[i], block.pattern) << "step " << step;
            ASSERT_TRUE(stack.TryDeallocate(reinterpret_cast<void*>(block.p)));
            model.Free(index);
        }
        else
        {
            const size_t index = live[random() % live.size()];
            const StackModel::Block block = model.m_Chain[index];
            const size_t size = 1 + random() % 600;
            void* p = stack.Reallocate(reinterpret_cast<void*>(block.p), size, 16);
            if (size <= block.size || model.CanGrowInPlace(index, size))
            {
                ASSERT_EQ(Address(p), block.p) << "step " << step;
                if (size > block.size)
                    memset(static_cast<char*>(p) + block.size, block.pattern, size - block.size);
                model.m_Chain[index].size = size;
            }
            else
            {
                // A move: a new block on top, then the old one freed.
                const uintptr_t expected = model.Place(size, 16);
                ASSERT_EQ(Address(p), expected) << "step " << step;
                if (p == nullptr)
                {
                    ++overflows;
                    continue;
                }
                model.Push(expected, size, 16, block.pattern);
                memset(static_cast<char*>(p) + block.size, block.pattern, size - block.size);
                model.Free(index);
            }
        }
        check(step);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(overflows, 0u); // the sequence reached the end of the stack
    stack.FreeAllStackAllocations();
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
}

TEST_F(ReadyMemoryManager, TrackOverflowStackServesWhatDoesNotFitFromTheOverflowLabel)
{
    Buffer buffer(4 * kKB);
    TrackOverflowStackAllocator<kAllocatorModeNormal> stack(buffer.Get(), 4 * kKB, "TEST_TRACK", kMemDefault);
    void* inStack = stack.Allocate(3 * kKB, 16);
    ASSERT_NE(inStack, nullptr);
    const size_t defaultCount = manager->GetAllocCount(kMemDefault);

    void* overflow = stack.Allocate(2 * kKB, 16);
    ASSERT_NE(overflow, nullptr);
    memset(overflow, 0x77, 2 * kKB);
    EXPECT_EQ(stack.GetOverflowCount(), 1u);
    EXPECT_EQ(stack.GetOverflowAllocationCount(), 1u);
    EXPECT_EQ(manager->GetAllocCount(kMemDefault), defaultCount + 1);
    EXPECT_TRUE(stack.Contains(overflow));
    EXPECT_TRUE(manager->GetAllocator(kMemDefault)->Contains(overflow));
    // The overflow allocator may round the block up to its own granularity.
    EXPECT_GE(stack.GetPtrSize(overflow), 2 * kKB);
    EXPECT_EQ(stack.GetPtrSize(inStack), 3 * kKB);

    EXPECT_TRUE(stack.TryDeallocate(overflow));
    EXPECT_EQ(stack.GetOverflowAllocationCount(), 0u);
    EXPECT_EQ(manager->GetAllocCount(kMemDefault), defaultCount);
    EXPECT_FALSE(stack.Contains(overflow));
    EXPECT_FALSE(stack.TryDeallocate(overflow));

    // Blocks still recorded when the stack goes are freed with it.
    {
        Buffer small(64);
        TrackOverflowStackAllocator<kAllocatorModeNormal> other(small.Get(), 64, "TEST_TRACK_2", kMemDefault);
        ASSERT_NE(other.Allocate(512, 16), nullptr);
        EXPECT_EQ(manager->GetAllocCount(kMemDefault), defaultCount + 1);
    }
    EXPECT_EQ(manager->GetAllocCount(kMemDefault), defaultCount);
    stack.Deallocate(inStack);
    EXPECT_TRUE(stack.IsEmpty());
}
} // namespace
