#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/PlatformThreadConfig.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

TEST(PlatformThreadConfig, EightWorkersBelowTenProcessorsThenOnePerProcessorButOne)
{
    struct Case
    {
        int processors, workers;
    };
    const Case cases[] = {{1, 8}, {2, 8}, {6, 8}, {9, 8}, {10, 9}, {16, 15}, {129, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(PlatformThreadConfig::GetJobSchedulerMaxThreads(c.processors), c.workers)
            << c.processors << " processors";
}

TEST(SystemInfo, TheDeviceLimitFollowsItsProcessorCount)
{
    EXPECT_GE(systeminfo::GetProcessorCount(), 1);
    EXPECT_EQ(PlatformThreadConfig::GetJobSchedulerMaxThreadsFromCommandLine(),
              PlatformThreadConfig::GetJobSchedulerMaxThreads(systeminfo::GetProcessorCount()));
}
