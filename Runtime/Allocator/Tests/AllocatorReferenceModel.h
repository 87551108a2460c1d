#pragma once
// Drives an allocator through random allocate / free / reallocate steps from a fixed seed beside
// a plain model of the live blocks. After every step the model checks that each block handed out
// is aligned, owned and overlaps no other live block over its whole usable size, that every block
// still holds what was written into it (a reallocation keeps min(old usable size, new size)
// bytes), and, every few steps and at the end, that the allocators' counters agree with the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"

struct ReferenceModelOptions
{
    uint32_t seed = 1;
    int steps = 10000;
    size_t maxSize = 128; // sizes are log-uniform in 1..maxSize, with a few zero-byte requests
    size_t maxLive = 400;
    std::vector<int> alignments = {16};
    // Allocators whose counters together account for every block handed out (a heap and the
    // bucket allocator in front of it); the allocator under test when empty.
    std::vector<const BaseAllocator*> counted;
    // Whether the counted allocators count usable sizes (GetPtrSize) as allocated bytes.
    bool allocatedIsUsableSize = true;
    // A full bucket allocator refuses; a heap never should.
    bool mayRefuse = false;
};

class ReferenceModel
{
public:
    ReferenceModel(BaseAllocator& allocator, ReferenceModelOptions options)
        : m_Allocator(allocator), m_Options(std::move(options)), m_Random(m_Options.seed)
    {
        if (m_Options.counted.empty())
            m_Options.counted.push_back(&m_Allocator);
    }

    // Runs every step and frees what is left; failures are reported to the current test.
    void Run()
    {
        for (int step = 0; step < m_Options.steps && !testing::Test::HasFailure(); ++step)
        {
            const uint32_t action = m_Random() % 100;
            if (m_Live.empty() || (action < 45 && m_Live.size() < m_Options.maxLive))
                AllocateOne();
            else if (action < 75)
                FreeOne(m_Random() % m_Live.size());
            else
                ReallocateOne(m_Random() % m_Live.size());
            if (step % 64 == 0)
                CheckCounters();
        }
        while (!m_Live.empty() && !testing::Test::HasFailure())
            FreeOne(m_Live.size() - 1);
        CheckCounters();
    }

    size_t GetRefusals() const { return m_Refusals; }
    size_t GetPeakLive() const { return m_PeakLive; }

private:
    struct Block
    {
        void* pointer;
        size_t size;
        size_t usable;
        int alignment;
        uint8_t fill;
    };

    size_t RandomSize()
    {
        if (m_Random() % 50 == 0)
            return 0;
        const int maxBits = 64 - __builtin_clzll(m_Options.maxSize);
        const int bits = 1 + static_cast<int>(m_Random() % maxBits);
        const size_t low = size_t(1) << (bits - 1);
        const size_t size = low + m_Random() % low;
        return std::min(size, m_Options.maxSize);
    }

    int RandomAlignment() { return m_Options.alignments[m_Random() % m_Options.alignments.size()]; }

    uint8_t NextFill() { return static_cast<uint8_t>(1 + (m_NextFill++ % 255)); }

    static bool Holds(const void* pointer, size_t size, uint8_t fill)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(pointer);
        return std::all_of(bytes, bytes + size, [fill](uint8_t byte) { return byte == fill; });
    }

    // Checks a new block and enters it into the model.
    void Adopt(void* pointer, size_t size, int alignment)
    {
        ASSERT_TRUE(m_Allocator.Contains(pointer)) << pointer;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u) << "alignment " << alignment;
        ASSERT_EQ(m_Allocator.GetRequestedPtrSize(pointer), size);
        const size_t usable = m_Allocator.GetPtrSize(pointer);
        ASSERT_GE(usable, size);

        const uintptr_t start = reinterpret_cast<uintptr_t>(pointer);
        auto next = m_ByAddress.lower_bound(start);
        if (next != m_ByAddress.end())
        {
            ASSERT_LE(start + std::max<size_t>(usable, 1), next->first) << "overlaps the block after it";
        }
        if (next != m_ByAddress.begin())
        {
            const Block& previous = m_Live[std::prev(next)->second];
            ASSERT_LE(reinterpret_cast<uintptr_t>(previous.pointer) + std::max<size_t>(previous.usable, 1), start)
                << "overlaps the block before it";
        }

        const Block block{pointer, size, usable, alignment, NextFill()};
        memset(pointer, block.fill, usable);
        m_ByAddress[start] = m_Live.size();
        m_Live.push_back(block);
        m_PeakLive = std::max(m_PeakLive, m_Live.size());
    }

    // Takes a block out of the model, keeping the live list dense.
    void Forget(size_t index)
    {
        m_ByAddress.erase(reinterpret_cast<uintptr_t>(m_Live[index].pointer));
        if (index != m_Live.size() - 1)
        {
            m_Live[index] = m_Live.back();
            m_ByAddress[reinterpret_cast<uintptr_t>(m_Live[index].pointer)] = index;
        }
        m_Live.pop_back();
    }

    void AllocateOne()
    {
        const size_t size = RandomSize();
        const int alignment = RandomAlignment();
        void* pointer = m_Allocator.Allocate(size, alignment);
        if (pointer == nullptr)
        {
            ASSERT_TRUE(m_Options.mayRefuse) << "refused " << size << " bytes aligned to " << alignment;
            ++m_Refusals;
            return;
        }
        Adopt(pointer, size, alignment);
    }

    void FreeOne(size_t index)
    {
        const Block block = m_Live[index];
        ASSERT_TRUE(Holds(block.pointer, block.usable, block.fill)) << "contents changed before free";
        Forget(index);
        ASSERT_TRUE(m_Allocator.TryDeallocate(block.pointer));
    }

    void ReallocateOne(size_t index)
    {
        const Block block = m_Live[index];
        ASSERT_TRUE(Holds(block.pointer, block.usable, block.fill)) << "contents changed before reallocation";
        size_t size = RandomSize();
        if (size == 0)
            size = 1; // reallocation to 0 frees
        void* pointer = m_Allocator.Reallocate(block.pointer, size, block.alignment);
        if (pointer == nullptr)
        {
            ASSERT_TRUE(m_Options.mayRefuse) << "refused to reallocate to " << size << " bytes";
            ++m_Refusals;
            ASSERT_TRUE(Holds(block.pointer, block.usable, block.fill)) << "refused reallocation changed the block";
            return;
        }
        Forget(index);
        ASSERT_TRUE(Holds(pointer, std::min(block.usable, size), block.fill)) << "reallocation lost contents";
        Adopt(pointer, size, block.alignment);
    }

    void CheckCounters()
    {
        size_t count = 0;
        size_t allocated = 0;
        for (const BaseAllocator* allocator : m_Options.counted)
        {
            count += allocator->GetNumberOfAllocations();
            allocated += allocator->GetAllocatedMemorySize();
        }
        size_t expected = 0;
        for (const Block& block : m_Live)
            expected += m_Options.allocatedIsUsableSize ? block.usable : block.size;
        EXPECT_EQ(count, m_Live.size());
        EXPECT_EQ(allocated, expected);
    }

    BaseAllocator& m_Allocator;
    ReferenceModelOptions m_Options;
    std::mt19937 m_Random;
    std::vector<Block> m_Live;
    std::map<uintptr_t, size_t> m_ByAddress; // block start -> index into m_Live
    size_t m_Refusals = 0;
    size_t m_PeakLive = 0;
    uint32_t m_NextFill = 0;
};
