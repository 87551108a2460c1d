#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Profiler/Connection/AllProfilerStats.h"
#include "Modules/Profiler/Connection/IntArrayWriter.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace
{
std::vector<int> Serialized(const AllProfilerStats& stats)
{
    dynamic_array<int> words(kMemTempAlloc);
    stats.Serialize(words);
    return std::vector<int>(words.begin(), words.end());
}

// Positions counted from 1, as the record's documentation counts them.
int At(const std::vector<int>& words, size_t position)
{
    return words.at(position - 1);
}

TEST(AllProfilerStats, AZeroedRecordIs316WordsWithTheEmptyClassListAfterTheMemoryBlock)
{
    const std::vector<int> words = Serialized(AllProfilerStats());
    ASSERT_EQ(words.size(), size_t(AllProfilerStats::kSerializedWordCount));
    for (size_t position = 1; position <= 33; ++position)
        EXPECT_EQ(At(words, position), 0) << position;
    EXPECT_EQ(At(words, 34), 0) << "no per-class counts";
    EXPECT_EQ(At(words, 35), -1) << "the list terminator";
    for (size_t position = 36; position <= 316; ++position)
        EXPECT_EQ(At(words, position), 0) << position;
}

TEST(AllProfilerStats, DebugStatsFillPositions180To189)
{
    AllProfilerStats stats;
    const profiling::ProfilerModes collected = CollectProfilerStats(stats, kProfilerModeGpu);
    EXPECT_EQ(collected, 0u) << "no module is present";
    const std::vector<int> words = Serialized(stats);
    ASSERT_EQ(words.size(), 316u);
    EXPECT_EQ(At(words, 180), 0);
    EXPECT_EQ(At(words, 181), 0);
    EXPECT_EQ(At(words, 182), 0);
    EXPECT_EQ(At(words, 183), 2) << "GPU statistics requested, none available without a device";
    EXPECT_EQ(At(words, 184), systeminfo::GetRuntimePlatform());
    for (int field = 0; field < OxlenVersion::kFieldCount; ++field)
        EXPECT_EQ(uint32_t(At(words, 185 + field)),
                  OxlenVersion::kCurrentVersion.GetField(static_cast<OxlenVersion::Field>(field)));
    for (size_t position = 1; position <= 316; ++position)
    {
        if (position < 180 || position > 189)
        {
            EXPECT_EQ(At(words, position), position == 35 ? -1 : 0) << position;
        }
    }
}

TEST(AllProfilerStats, OnlyTheMemoryModeIsCollectedWithoutModules)
{
    AllProfilerStats stats;
    EXPECT_EQ(CollectProfilerStats(stats, 0xFFFFFFFFu), uint32_t(kProfilerModeMemory));
    EXPECT_EQ(stats.debugStats.gpuStatistics, 2u);
    AllProfilerStats none;
    EXPECT_EQ(CollectProfilerStats(none, 0), 0u);
    EXPECT_EQ(none.debugStats.gpuStatistics, 0u);
}

TEST(AllProfilerStats, ByteCountsAreWrittenInKiBAndClassCountsAsPairs)
{
    AllProfilerStats stats;
    // Layout "KKK...": the first word is a byte count; the 16th an 'i' word.
    stats.memoryStats.values[0] = (uint64_t(3) << 40) | (5 * 1024 + 1023);
    stats.memoryStats.values[15] = 0x1234;
    stats.memoryStats.classCounts.resize_initialized(5, 0);
    stats.memoryStats.classCounts[1] = 7;
    stats.memoryStats.classCounts[4] = 9;
    stats.memoryStats.counters[0] = 0x100000002ull;
    stats.drawStats.values[3] = 4096; // the first 'K' of the draw layout
    stats.drawStats.values[0] = 11;
    const std::vector<int> words = Serialized(stats);
    ASSERT_EQ(words.size(), 316u + 4);
    EXPECT_EQ(uint32_t(At(words, 1)), uint32_t(((uint64_t(3) << 40) >> 10) + 5));
    EXPECT_EQ(At(words, 16), 0x1234);
    EXPECT_EQ(At(words, 34), 5) << "the size of the per-class table";
    EXPECT_EQ(At(words, 35), 1);
    EXPECT_EQ(At(words, 36), 7);
    EXPECT_EQ(At(words, 37), 4);
    EXPECT_EQ(At(words, 38), 9);
    EXPECT_EQ(At(words, 39), -1);
    EXPECT_EQ(At(words, 40), 2) << "the counter's low half";
    EXPECT_EQ(At(words, 56), 11) << "the draw block follows the 16 counters";
    EXPECT_EQ(At(words, 59), 4);
}

std::string WordBytes(const dynamic_array<int>& words)
{
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(int));
}

TEST(IntArrayWriter, TextsTakeWholeWordsWithTheirTerminator)
{
    struct Case
    {
        const char* text;
        size_t words;
    };
    const Case cases[] = {{"", 1}, {"abc", 1}, {"abcd", 2}, {"abcdefg", 2}, {"abcdefgh", 3}};
    for (const Case& c : cases)
    {
        dynamic_array<int> out(kMemTempAlloc);
        out.push_back(-1);
        WriteString(out, c.text);
        ASSERT_EQ(out.size(), 1 + c.words) << c.text;
        EXPECT_EQ(out[0], -1);
        std::string expected(c.text);
        expected.resize(c.words * 4, '\0');
        EXPECT_EQ(WordBytes(out).substr(4), expected) << c.text;
    }
}

TEST(IntArrayWriter, IntArraysAppendEveryWord)
{
    dynamic_array<int> out(kMemTempAlloc);
    const int values[] = {3, -4, 5};
    WriteIntArray(out, values, 3);
    WriteIntArray(out, values, 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], -4);
}
} // namespace
