#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Profiler/ProfilerRecorder.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"

namespace
{
using profiling::Counter;
using profiling::Marker;

class MemoryProfilerStatsTest : public ProfilerTest
{
protected:
    void SetUp() override
    {
        ProfilerTest::SetUp();
        InitializeMemoryProfilerStats();
        stats = GetMemoryProfilerStats();
        ASSERT_NE(stats, nullptr);
    }
    void TearDown() override
    {
        CleanupMemoryProfilerStats();
        EXPECT_EQ(GetMemoryProfilerStats(), nullptr);
        ProfilerTest::TearDown();
    }
    int64_t Read(int index) { return int64_t(Counter::GetCounterValue(stats->GetCounter(index))); }

    MemoryProfilerStats* stats = nullptr;
};

TEST_F(MemoryProfilerStatsTest, CountersFollowTheTable)
{
    const struct
    {
        int index;
        const char* name;
        uint16_t category;
        uint16_t markerFlags;
        uint8_t type;
        uint16_t counterFlags;
    } rows[] = {
        {0, "System Used Memory", 23, 0x1008, kOxlenProfilerMarkerDataTypeInt64, 0x10},
        {4, "Total Used Memory", 23, 0x8, kOxlenProfilerMarkerDataTypeInt64, 0x10},
        {14, "Render Textures Count", 0, 0x1008, kOxlenProfilerMarkerDataTypeInt32, 0},
        {15, "Render Textures Bytes", 0, 0x1008, kOxlenProfilerMarkerDataTypeInt64, 0},
        {16, "Asset Count", 23, 0x1000, kOxlenProfilerMarkerDataTypeInt32, 0x8},
        {19, "GC Allocation In Frame Count", 23, 0x1000, kOxlenProfilerMarkerDataTypeInt32, 0xC},
        {20, "GC Allocated In Frame", 23, 0, kOxlenProfilerMarkerDataTypeInt64, 0xC},
        {33, "Object Count", 23, 0, kOxlenProfilerMarkerDataTypeInt32, 0x10},
    };
    for (const auto& row : rows)
    {
        const Counter::Record* counter = stats->GetCounter(row.index);
        ASSERT_NE(counter, nullptr) << row.name;
        EXPECT_STREQ(counter->marker->name, row.name);
        EXPECT_EQ(counter->marker->categoryId, row.category) << row.name;
        EXPECT_EQ(counter->marker->flags.load(), uint16_t(row.markerFlags | Marker::kCounter)) << row.name;
        EXPECT_EQ(counter->dataType, row.type) << row.name;
        EXPECT_EQ(counter->counterFlags, row.counterFlags) << row.name;
    }
}

TEST_F(MemoryProfilerStatsTest, PairedRowsReadTheSameFigures)
{
    EXPECT_EQ(Read(10), Read(11)) << "audio reserved is audio used";
    EXPECT_EQ(Read(12), Read(13)) << "video reserved is video used";
    EXPECT_EQ(Read(21), Read(22)) << "graphics reserved is graphics used";
    EXPECT_GT(Read(2), 0) << "the process has resident memory";
    EXPECT_GE(Read(3), Read(2)) << "committed covers resident";
    EXPECT_GE(Read(5), Read(4)) << "reserved covers used";
    EXPECT_GE(Read(9), Read(8)) << "profiler reserved covers profiler used";
}

TEST_F(MemoryProfilerStatsTest, ManagedAllocationCountersCountOnlyWhileListenedTo)
{
    Counter::Record* allocations = stats->GetCounter(MemoryProfilerStats::kGCAllocationInFrameCount);
    EXPECT_EQ(MemoryProfilerStats::s_GCAllocationsRecording.load(), 0);
    profiling::ProfilerRecorder* recorder = manager->GetOrCreateProfilerRecorder(allocations->marker, 4, 0);
    recorder->Start();
    EXPECT_EQ(MemoryProfilerStats::s_GCAllocationsRecording.load(), 1);
    allocations->value = 3;
    stats->Flush();
    EXPECT_EQ(recorder->GetLast<int64_t>(), 3);
    EXPECT_EQ(Read(MemoryProfilerStats::kGCAllocationInFrameCount), 0) << "reset by the flush";
    recorder->Stop();
    EXPECT_EQ(MemoryProfilerStats::s_GCAllocationsRecording.load(), 0);
    manager->DisposeProfilerRecorder(recorder);
}
} // namespace
