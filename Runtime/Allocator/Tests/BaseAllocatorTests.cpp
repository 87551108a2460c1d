#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/VirtualAllocator.h"

namespace
{
class NamedAllocator final : public BaseAllocator
{
public:
    explicit NamedAllocator(const char* name) : BaseAllocator(name) {}
    void* Allocate(size_t, int) override { return nullptr; }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
    size_t GetRequestedPtrSize(const void*) const override { return 0; }
    void* GetProfilerHeader(const void*) const override { return nullptr; }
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
