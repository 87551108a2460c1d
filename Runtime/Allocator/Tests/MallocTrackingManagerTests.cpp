// The statistics-only allocator of the platform's malloc override.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MallocTrackingManager.h"

namespace
{
TEST(MallocTrackingManager, ServesNothing)
{
    MallocTrackingManager tracking;
    int local = 0;
    EXPECT_STREQ(tracking.GetName(), "ALLOC_MALLOC_OVERRIDE");
    EXPECT_EQ(tracking.Allocate(16, 16), nullptr);
    EXPECT_EQ(tracking.Reallocate(&local, 32, 16), nullptr);
    EXPECT_FALSE(tracking.Contains(&local));
    EXPECT_FALSE(tracking.TryDeallocate(&local));
    EXPECT_EQ(tracking.GetPtrSize(&local), 0u);
    EXPECT_EQ(tracking.GetRequestedPtrSize(&local), 0u);
    EXPECT_EQ(tracking.GetProfilerHeader(&local), nullptr);
    EXPECT_EQ(tracking.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(tracking.GetBookKeepingMemorySize(), 0u);
}

TEST(MallocTrackingManager, ReportsOnlyTheOverrideBytesBeyondTheLowLevelUse)
{
    MallocTrackingManager tracking;
    // Nothing is ever handed out by an override on this platform.
    EXPECT_EQ(tracking.GetAllocatedMemorySize(), 0u);

    const int64_t lowLevel = MallocTrackingManager::s_MallocLLAllocBytes.load();
    MallocTrackingManager::s_MallocOverrideBytes = lowLevel + 5000;
    EXPECT_EQ(tracking.GetAllocatedMemorySize(), 5000u);
    EXPECT_EQ(tracking.GetReservedMemorySize(), 5000u);
    EXPECT_EQ(tracking.GetPeakAllocatedMemorySize(), 5000u);
    MallocTrackingManager::s_MallocOverrideBytes = lowLevel - 5000;
    EXPECT_EQ(tracking.GetAllocatedMemorySize(), 0u);
    MallocTrackingManager::s_MallocOverrideBytes = 0;
}
} // namespace
