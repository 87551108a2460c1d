#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class NamedAllocator final : public RefusingAllocator
{
public:
    explicit NamedAllocator(const char* name) : RefusingAllocator(name) {}
    void SetFramePeak(uint64_t bytes) { m_FramePeakAllocatedBytes = bytes; }
};
} // namespace

TEST(BaseAllocator, LongNamesAreCutTo63Characters)
{
    const std::string name(70, 'n');
    NamedAllocator allocator(name.c_str());
    EXPECT_EQ(std::string(allocator.GetName()), name.substr(0, 63));
}

TEST(BaseAllocator, RegistersAndUnregistersWithTheManager)
{
    uint16_t identifier;
    {
        NamedAllocator allocator("TEST");
        identifier = allocator.GetAllocatorIdentifier();
        EXPECT_NE(identifier, 0u);
        EXPECT_EQ(GetMemoryManagerPtr()->GetVirtualAllocator().GetAllocatorFromIdentifier(identifier), &allocator);
    }
    EXPECT_EQ(GetMemoryManagerPtr()->GetVirtualAllocator().GetAllocatorFromIdentifier(identifier), nullptr);
}

TEST(BaseAllocator, PeakHistogramCountsFramesBySizeClass)
{
    struct Case
    {
        uint64_t peak;
        int sizeClass;
    };
    const Case cases[] = {{0, 0},
                          {1023, 0},
                          {1024, 1},
                          {1500, 1},
                          {2048, 2},
                          {5000, 3},
                          {uint64_t(1) << 39, 30},
                          {uint64_t(1) << 40, 31},
                          {~uint64_t(0), 31}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPeakHistogramSizeClass(c.peak), c.sizeClass) << c.peak;

    NamedAllocator allocator("TEST_HISTOGRAM");
    for (uint64_t peak : {0, 1500, 5000})
    {
        allocator.SetFramePeak(peak);
        allocator.FrameMaintenance(false);
    }
    const int32_t* histogram = allocator.GetPeakHistogram();
    EXPECT_EQ(histogram[0], 1);
    EXPECT_EQ(histogram[1], 1);
    EXPECT_EQ(histogram[3], 1);
    EXPECT_EQ(histogram[2], 0);
}

TEST(BaseAllocator, StatisticsPrintTheHistogramRanges)
{
    NamedAllocator allocator("TEST_HISTOGRAM");
    for (uint64_t peak : {0, 1500, 5000})
    {
        allocator.SetFramePeak(peak);
        allocator.FrameMaintenance(false);
    }
    LogCapture log;
    allocator.PrintDetailedMemoryStatistics(1);
    std::string printed;
    for (const std::string& text : log.Texts(LogType_Debug))
        printed += text;
    EXPECT_EQ(printed, "    [TEST_HISTOGRAM]\n"
                       "      Peak usage frame count: [0-1.0 KB]: 1 frames, [1.0 KB-2.0 KB]: 1 frames, "
                       "[4.0 KB-8.0 KB]: 1 frames\n");
}

TEST(BaseAllocator, StatisticsOfAnIdleAllocatorPrintOnlyTheName)
{
    NamedAllocator allocator("TEST_IDLE");
    LogCapture log;
    allocator.PrintDetailedMemoryStatistics(0);
    EXPECT_EQ(log.Texts(LogType_Debug), std::vector<std::string>{"[TEST_IDLE]\n"});
}
