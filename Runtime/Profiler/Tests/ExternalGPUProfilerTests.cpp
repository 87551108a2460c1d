#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ExternalGPUProfiler/ExternalGPUProfiler.h"

namespace
{
struct GpuCaptureCounts
{
    int begins = 0;
    int ends = 0;
    int destroyed = 0;
};

class CountingGpuProfiler : public IExternalGPUProfiler
{
public:
    explicit CountingGpuProfiler(GpuCaptureCounts& counts) : m_Counts(counts) {}
    ~CountingGpuProfiler() override { ++m_Counts.destroyed; }
    void BeginGPUCapture() override { ++m_Counts.begins; }
    void EndGPUCapture() override { ++m_Counts.ends; }
    bool IsAttached() override { return true; }

private:
    GpuCaptureCounts& m_Counts;
};

// The factory's lifetime as the static initialisation runs it, restored afterwards.
class ExternalGPUProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_HadFactory = ExternalGPUProfilerFactory::Get() != nullptr;
        StaticInitializeExternalGpuProfilerFactoryInterface(nullptr);
    }
    void TearDown() override
    {
        if (!m_HadFactory)
            StaticCleanupExternalGpuProfilerFactoryInterface(nullptr);
    }

private:
    bool m_HadFactory = false;
};

TEST_F(ExternalGPUProfilerTest, WithoutAToolCapturesDoNothing)
{
    ASSERT_NE(ExternalGPUProfilerFactory::Get(), nullptr);
    EXPECT_EQ(ExternalGPUProfilerFactory::Get()->GetProfiler(), nullptr);
    ExternalGPUProfilerBeginCapture();
    ExternalGPUProfilerEndCapture();
    EXPECT_FALSE(ExternalGPUProfilerIsAttached());
}

TEST_F(ExternalGPUProfilerTest, AnInstalledToolTakesTheCapturesAndIsFreedWithTheFactory)
{
    GpuCaptureCounts counts;
    ExternalGPUProfilerFactory* factory = ExternalGPUProfilerFactory::Get();
    factory->SetProfiler(OXLEN_NEW(CountingGpuProfiler, factory->GetLabel())(counts));
    ExternalGPUProfilerBeginCapture();
    ExternalGPUProfilerEndCapture();
    EXPECT_TRUE(ExternalGPUProfilerIsAttached());
    EXPECT_EQ(counts.begins, 1);
    EXPECT_EQ(counts.ends, 1);
    StaticCleanupExternalGpuProfilerFactoryInterface(nullptr);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(ExternalGPUProfilerFactory::Get(), nullptr);
    EXPECT_FALSE(ExternalGPUProfilerIsAttached());
    StaticInitializeExternalGpuProfilerFactoryInterface(nullptr);
}
} // namespace
