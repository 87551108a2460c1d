#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerFrameStats.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
bool IsAllZeros(const PlayerFrameStats& stats)
{
    return stats.fixedBehaviourUpdateTime == 0 && stats.physicsTime == 0 && stats.behaviourUpdateTime == 0 &&
           stats.reserved == 0 && stats.skinningTime == 0 && stats.animationTime == 0 && stats.renderTime == 0 &&
           stats.fixedUpdateCount == 0;
}

TEST(PlayerFrameStats, WithoutAProfilerTheRecordIsZeros)
{
    ASSERT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
    EXPECT_TRUE(IsAllZeros(GetFrameStats()));
}

TEST(PlayerFrameStats, TheFixedUpdateCountIsTheLastFramesSampleCount)
{
    profiling::ProfilerManager::Initialize();
    profiling::ProfilerManager* profiler = profiling::GetProfilerManagerPtr();
    ASSERT_NE(profiler, nullptr);
    EXPECT_TRUE(IsAllZeros(GetFrameStats()));

    profiling::Marker* fixedUpdate = profiler->GetMarker("FixedBehaviourUpdate");
    ASSERT_NE(fixedUpdate, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        profiler_begin(fixedUpdate);
        profiler_end(fixedUpdate);
    }
    profiler->StartNewFrame();
    EXPECT_EQ(GetFrameStats().fixedUpdateCount, 3u);
    EXPECT_EQ(GetFrameStats().reserved, 0u);
    profiler->StartNewFrame();
    EXPECT_EQ(GetFrameStats().fixedUpdateCount, 0u);
    EXPECT_EQ(GetFrameStats().fixedBehaviourUpdateTime, 0u);

    // The recorders go with the registry; the record must not read them afterwards.
    profiling::ProfilerManager::Shutdown();
    EXPECT_TRUE(IsAllZeros(GetFrameStats()));
}
} // namespace
