// The used-range walk on hand-built heaps: sections of a buffer, some blocks marked free.
#include <cstddef>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Natrun/NatrunGcHeapWalk.h"

namespace
{
constexpr size_t kWalkBlock = 4096;

struct HandBuiltHeap
{
    // Offsets and sizes in blocks of one buffer.
    std::vector<std::pair<size_t, size_t>> sections;
    std::vector<std::pair<size_t, size_t>> freeBlocks;
    char* base;

    size_t SectionCount() const { return sections.size(); }
    char* SectionStart(size_t i) const { return base + sections[i].first * kWalkBlock; }
    size_t SectionBytes(size_t i) const { return sections[i].second * kWalkBlock; }
    char* LowestFreeBlockAtOrAbove(char* address, size_t* bytes) const
    {
        char* lowest = nullptr;
        for (const auto& [offset, blocks] : freeBlocks)
        {
            char* start = base + offset * kWalkBlock;
            if (start >= address && (lowest == nullptr || start < lowest))
            {
                lowest = start;
                *bytes = blocks * kWalkBlock;
            }
        }
        return lowest;
    }
    bool IsUsedBlock(char* address) const
    {
        for (const auto& entry : freeBlocks)
        {
            if (base + entry.first * kWalkBlock == address)
                return false;
        }
        return true;
    }
};

TEST(NatrunGcHeapWalk, ReportsTheUsedStretchesOfMergedSections)
{
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    struct Case
    {
        const char* what;
        Ranges sections;
        Ranges freeBlocks;
        Ranges expected;
    };
    const Case cases[] = {
        {"no sections", {}, {}, {}},
        {"adjacent sections without free blocks form one range", {{0, 2}, {2, 3}}, {}, {{0, 5}}},
        {"a gap between sections keeps them apart", {{0, 2}, {3, 1}}, {}, {{0, 2}, {3, 4}}},
        // The heap also grows downwards: a section may meet one listed before it, and an object
        // that crosses from it into that one must not cut the range short.
        {"sections that meet listed downwards", {{4, 2}, {2, 2}, {0, 2}}, {{3, 1}}, {{0, 3}, {4, 6}}},
        {"sections out of order with a gap", {{5, 1}, {0, 2}}, {}, {{0, 2}, {5, 6}}},
        {"a range that begins with a free block", {{0, 4}}, {{0, 2}}, {{2, 4}}},
        {"a fully free range", {{0, 3}}, {{0, 3}}, {}},
        {"a free block in the middle", {{0, 6}}, {{2, 1}}, {{0, 2}, {3, 6}}},
        {"a free block across the seam of merged sections", {{0, 2}, {2, 2}}, {{1, 2}}, {{0, 1}, {3, 4}}},
        {"a free block of a later range", {{0, 2}, {5, 3}}, {{6, 1}}, {{0, 2}, {5, 6}, {7, 8}}},
        {"free blocks back to back", {{0, 5}}, {{1, 1}, {2, 2}}, {{0, 1}, {4, 5}}},
        {"a free block at the very end", {{0, 3}}, {{2, 1}}, {{0, 2}}},
    };
    static char buffer[16 * kWalkBlock];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const HandBuiltHeap heap{c.sections, c.freeBlocks, buffer};
        Ranges found;
        natrun::WalkUsedHeapRanges(heap, [&](char* start, char* end)
                                   { found.emplace_back((start - buffer) / kWalkBlock, (end - buffer) / kWalkBlock); });
        EXPECT_EQ(found, c.expected);
    }
}
} // namespace
