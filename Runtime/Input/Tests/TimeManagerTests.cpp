#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
double s_FakeTimeNow = 0.0;

double FakeTimeNow()
{
    return s_FakeTimeNow;
}

// Every manager is reset at fake time 0, so a time stamp is also the elapsed real time.
class TimeManagerTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        s_FakeTimeNow = 0.0;
        SetTimeSinceStartupFunction(&FakeTimeNow);
        manager = Make<TimeManager>();
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->ResetTime(true);
    }
    void TearDown() override
    {
        SetTimeSinceStartupFunction(nullptr);
        CoreClassesTest::TearDown();
    }

    // A new manager read from the stored form with these four floats in place of its own.
    TimeManager* ReadStored(const float (&stored)[4])
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*manager, bytes, kNoTransferInstructionFlags, BuildTargetSelection());
        EXPECT_EQ(bytes.size(), sizeof(stored));
        std::memcpy(bytes.data(), stored, std::min(bytes.size(), sizeof(stored)));
        TimeManager* loaded = Make<TimeManager>();
        ReadObjectFromVector(*loaded, bytes, kNoTransferInstructionFlags);
        return loaded;
    }

    TimeManager* manager = nullptr;
};

struct FrameStepCase
{
    const char* name;
    float timeScale;
    float captureDeltaTime;
    std::vector<double> stamps;
    // The frame time after each stamp's Update.
    std::vector<double> times;
    // Before the Update of this stamp (-1: never).
    int pauseBefore;
    int sceneLoadBefore;
};

TEST_F(TimeManagerTest, FrameStepsFollowTheirEdgeCases)
{
    const double third = double(1.0f / 3.0f);
    const FrameStepCase cases[] = {
        {"the first update keeps time, the second steps nominally, the third measures", 1.0f, 0.0f,
         {0.0, 0.1, 0.2, 0.25}, {0.0, 0.02, 0.12, 0.17}, -1, -1},
        {"the nominal and measured steps are scaled", 2.0f, 0.0f,
         {0.0, 0.1, 0.2}, {0.0, double(2.0f * 0.02f), double(2.0f * 0.02f) + double(2.0f * float(0.1))}, -1, -1},
        {"a long frame advances by the maximum step only, and the next measures from there", 1.0f, 0.0f,
         {0.0, 0.1, 1.1, 1.2}, {0.0, 0.02, 0.02 + third, 0.02 + third + 0.1}, -1, -1},
        {"time scale 0 stops time", 0.0f, 0.0f, {0.0, 0.1, 0.2, 0.7}, {0.0, 0.0, 0.0, 0.0}, -1, -1},
        {"a capture step advances the same scaled step whatever the real interval", 2.0f, 0.5f,
         {0.0, 0.1, 0.15, 5.0}, {1.0, 2.0, 3.0, 4.0}, -1, -1},
        {"the same stamp twice steps by the least step", 1.0f, 0.0f,
         {0.0, 0.1, 0.2, 0.2}, {0.0, 0.02, 0.12, 0.12 + double(1e-5f)}, -1, -1},
        {"a pause change makes the next step nominal", 1.0f, 0.0f,
         {0.0, 0.1, 0.2, 3.0, 3.1}, {0.0, 0.02, 0.12, 0.14, 0.24}, 3, -1},
        {"a scene load keeps the next update and steps nominally after it", 1.0f, 0.0f,
         {0.0, 0.1, 0.2, 3.0, 3.1, 3.2}, {0.0, 0.02, 0.12, 0.12, 0.14, 0.24}, -1, 3},
    };
    for (const FrameStepCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->ResetTime(true);
        manager->SetTimeScale(c.timeScale);
        manager->SetCaptureDeltaTime(c.captureDeltaTime);
        ASSERT_EQ(c.stamps.size(), c.times.size());
        double previous = 0.0;
        for (size_t i = 0; i < c.stamps.size(); ++i)
        {
            if (int(i) == c.pauseBefore)
                manager->SetPause(true);
            if (int(i) == c.sceneLoadBefore)
                manager->DidFinishLoadingScene();
            manager->Update(c.stamps[i]);
            EXPECT_NEAR(manager->GetCurTime(), c.times[i], 1e-6) << "update " << i;
            if (i > 0 && c.times[i] != previous)
            {
                EXPECT_NEAR(manager->GetDeltaTime(), c.times[i] - previous, 1e-6) << "update " << i;
            }
            previous = c.times[i];
        }
        EXPECT_EQ(manager->GetFrameCount(), int32_t(c.stamps.size()));
    }
}

TEST_F(TimeManagerTest, TheFirstUpdateAfterAResetKeepsTheNominalDelta)
{
    manager->Update(0.5);
    EXPECT_EQ(manager->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(manager->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(manager->GetInverseDeltaTime(), 50.0f);
}

TEST_F(TimeManagerTest, AScaleWithinOneMillionthOfOneUsesTheElapsedTimeExactly)
{
    manager->SetTimeScale(1.0000005f);
    manager->Update(0.0);
    manager->Update(0.1);
    manager->Update(0.2);
    // Measured from the anchor the nominal step left: 0.2 - (0.1 - nominal).
    const double nominal = double(1.0000005f * 0.02f);
    EXPECT_EQ(manager->GetCurTime(), 0.2 - (0.1 - nominal));
}

TEST_F(TimeManagerTest, TheCaptureStepLeavesTheUnscaledClockMeasuringRealTime)
{
    manager->SetTimeScale(2.0f);
    manager->SetCaptureDeltaTime(0.5f);
    manager->Update(0.1);
    manager->Update(0.35);
    EXPECT_DOUBLE_EQ(manager->GetCurTime(), 2.0);
    EXPECT_DOUBLE_EQ(manager->GetUnscaledTime(), 0.35);
    EXPECT_FLOAT_EQ(manager->GetUnscaledDeltaTime(), 0.25f);
}

TEST_F(TimeManagerTest, AStampThatDoesNotAdvanceGivesTheLeastUnscaledStep)
{
    for (double stamp : {0.0, 0.1, 0.2, 0.2})
        manager->Update(stamp);
    EXPECT_FLOAT_EQ(manager->GetUnscaledDeltaTime(), 1e-5f);
    EXPECT_DOUBLE_EQ(manager->GetUnscaledTime(), 0.2);
    EXPECT_FLOAT_EQ(manager->GetDeltaTime(), 1e-5f);
    // Not above 1e-5: the inverse falls back to 1.
    EXPECT_FLOAT_EQ(manager->GetInverseDeltaTime(), 1.0f);
}

TEST_F(TimeManagerTest, SmoothingStartsFromTheStepAndRestartsAfterANominalStep)
{
    manager->Update(0.0);
    manager->Update(0.1);
    // The nominal step restarted the smoothing: the next smoothed step is the step itself.
    manager->Update(0.2);
    EXPECT_FLOAT_EQ(manager->GetSmoothDeltaTime(), manager->GetDeltaTime());
    manager->Update(0.4);
    // Weight 0.36 after two steps: blend 0.2 / 0.36 of the new step 0.2 into the old 0.1.
    const float blend = 0.2f / 0.36f;
    EXPECT_NEAR(manager->GetSmoothDeltaTime(), (1.0f - blend) * 0.1f + blend * 0.2f, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithTheFrameClockAndLeaveTheRemainder)
{
    // The pending step after the reset runs at fixed time 0.
    ASSERT_TRUE(manager->StepFixedTime());
    EXPECT_EQ(manager->GetCurTime(), 0.0);
    ASSERT_FALSE(manager->StepFixedTime());

    manager->SetCaptureDeltaTime(0.05f);
    manager->Update(1.0);
    ASSERT_NEAR(manager->GetFrameClock().time, 0.05, 1e-7);
    EXPECT_TRUE(manager->HasFixedTimeStep());

    std::vector<double> seen;
    while (manager->StepFixedTime())
    {
        EXPECT_TRUE(manager->IsUsingFixedTimeStep());
        seen.push_back(manager->GetCurTime());
        ASSERT_LE(seen.size(), 3u);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 0.02, 1e-7);
    EXPECT_NEAR(seen[1], 0.04, 1e-7);
    EXPECT_FALSE(manager->IsUsingFixedTimeStep());
    EXPECT_NEAR(manager->GetCurTime(), 0.05, 1e-7);
    EXPECT_NEAR(manager->GetFrameClock().time - manager->GetFixedTime(), 0.01, 1e-7);
    EXPECT_FALSE(manager->HasFixedTimeStep());
}

TEST_F(TimeManagerTest, FixedStepsMeasureTheirUnscaledTimeThroughTheScale)
{
    manager->SetTimeScale(0.5f);
    manager->SetCaptureDeltaTime(0.08f);
    manager->Update(0.0);
    ASSERT_TRUE(manager->StepFixedTime()); // the pending step, at fixed time 0
    ASSERT_TRUE(manager->StepFixedTime()); // fixed time 0.02, 0.02 behind the frame time 0.04
    // Half speed: 0.02 s of game time behind the frame are 0.04 s of real time behind it.
    EXPECT_NEAR(manager->GetFixedUnscaledTime(), manager->GetFrameClock().unscaledTime - 0.04, 1e-7);
}

TEST_F(TimeManagerTest, TimeScaleZeroRunsOnlyThePendingFixedStep)
{
    manager->SetTimeScale(0.0f);
    int steps = 0;
    for (double stamp : {0.0, 0.5, 1.0, 1.5})
    {
        manager->Update(stamp);
        while (manager->StepFixedTime())
            ASSERT_LE(++steps, 1);
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(manager->GetFixedTime(), 0.0);
}

TEST_F(TimeManagerTest, WhileFrozenOnlyTheFrameCountersAdvance)
{
    manager->Update(0.0);
    manager->Update(0.1);
    const TimeManager::TimeHolder before = manager->GetActiveClock();
    manager->SetFrozen(true);
    manager->Update(0.2);
    manager->Update(0.3);
    EXPECT_EQ(manager->GetFrameCount(), 4);
    EXPECT_EQ(manager->GetRenderedFrameCount(), 4u);
    EXPECT_EQ(std::memcmp(&manager->GetActiveClock(), &before, sizeof(before)), 0);
    EXPECT_EQ(manager->GetFrameClock().unscaledTime, before.unscaledTime);
}

TEST_F(TimeManagerTest, SetTimeForcesTheFrameClockAndReanchorsIt)
{
    s_FakeTimeNow = 4.0;
    manager->SetTime(2.5, 3.0);
    EXPECT_EQ(manager->GetCurTime(), 2.5);
    EXPECT_FLOAT_EQ(manager->GetDeltaTime(), 2.5f);
    EXPECT_FLOAT_EQ(manager->GetUnscaledDeltaTime(), 3.0f);
    // Measured from the new anchor at 4.0 - 2.5: the nominal step still comes first.
    manager->Update(4.0);
    manager->Update(4.1);
    manager->Update(4.2);
    EXPECT_NEAR(manager->GetCurTime(), 2.5 + 0.02 + 0.1, 1e-6);
}

TEST_F(TimeManagerTest, TimeSinceLevelLoadCountsFromTheLastSceneLoad)
{
    for (double stamp : {0.0, 0.1, 0.2})
        manager->Update(stamp);
    manager->DidFinishLoadingScene();
    EXPECT_EQ(manager->GetTimeSinceLevelLoad(), 0.0);
    manager->Update(0.3);
    manager->Update(0.4);
    EXPECT_NEAR(manager->GetTimeSinceLevelLoad(), 0.02, 1e-7);
    s_FakeTimeNow = 0.75;
    EXPECT_DOUBLE_EQ(manager->GetRealtime(), 0.75);
}

struct StepSetterCase
{
    const char* name;
    float fixedStep;
    float expectedFixedStep;
    float expectedMaximumDeltaTime;
};

TEST_F(TimeManagerTest, TheFixedStepIsClampedAndRaisesTheMaximumStep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const StepSetterCase cases[] = {
        {"0 becomes the least step", 0.0f, 0.0001f, 1.0f / 3.0f},
        {"NaN becomes the least step", nan, 0.0001f, 1.0f / 3.0f},
        {"100 becomes 10", 100.0f, 10.0f, 10.0f},
        {"0.5 raises the maximum step", 0.5f, 0.5f, 0.5f},
    };
    for (const StepSetterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->Reset();
        manager->SetFixedDeltaTime(c.fixedStep);
        EXPECT_EQ(manager->GetFixedDeltaTime(), c.expectedFixedStep);
        EXPECT_FLOAT_EQ(manager->GetFixedClock().inverseDeltaTime, 1.0f / c.expectedFixedStep);
        EXPECT_EQ(manager->GetMaximumDeltaTime(), c.expectedMaximumDeltaTime);
    }
}

TEST_F(TimeManagerTest, TheMaximumStepsAreNeverBelowTheFixedStep)
{
    manager->SetFixedDeltaTime(0.05f);
    manager->SetMaximumDeltaTime(0.01f);
    manager->SetMaximumParticleDeltaTime(0.01f);
    EXPECT_EQ(manager->GetMaximumDeltaTime(), 0.05f);
    EXPECT_EQ(manager->GetMaximumParticleDeltaTime(), 0.05f);
    manager->SetMaximumDeltaTime(0.2f);
    EXPECT_EQ(manager->GetMaximumDeltaTime(), 0.2f);
}

TEST_F(TimeManagerTest, NaNAndNegativeTimeScalesAreRefused)
{
    manager->SetTimeScale(3.0f);
    {
        LogCapture log;
        log.Expect(LogType_Error, "Time.timeScale cannot be NaN");
        manager->SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    }
    {
        LogCapture log;
        log.Expect(LogType_Error, "Time.timeScale is out of range. The value cannot be less than 0.0");
        manager->SetTimeScale(-1.0f);
    }
    EXPECT_EQ(manager->GetTimeScale(), 3.0f);
    manager->SetTimeScale(1000.0f);
    EXPECT_EQ(manager->GetTimeScale(), 1000.0f);
}

TEST_F(TimeManagerTest, LoadedValuesAreMadeConsistent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float stored[4]; // fixed step, maximum step, time scale, maximum particle step
        float fixedStep, maximumDeltaTime, maximumParticleDeltaTime;
    } cases[] = {
        {"NaNs", {nan, nan, 1.0f, nan}, 0.0001f, 0.0001f, 0.0001f},
        {"a step past the range", {50.0f, 0.3f, 1.0f, 0.03f}, 10.0f, 10.0f, 10.0f},
        {"maxima below the step", {0.1f, 0.05f, 1.0f, 0.01f}, 0.1f, 0.1f, 0.1f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TimeManager* loaded = ReadStored(c.stored);
        loaded->CheckConsistency();
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(loaded->GetFixedDeltaTime(), c.fixedStep);
        EXPECT_EQ(loaded->GetMaximumDeltaTime(), c.maximumDeltaTime);
        EXPECT_EQ(loaded->GetMaximumParticleDeltaTime(), c.maximumParticleDeltaTime);
        EXPECT_EQ(loaded->GetFixedClock().smoothDeltaTime, c.fixedStep);
    }
}

TEST_F(TimeManagerTest, StoredValuesThatWouldStepForeverAreRepairedByTheAwakening)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float stored[4]; // fixed step, maximum step, time scale, maximum particle step
        bool badScale;
    } cases[] = {
        {"a fixed step of 0", {0.0f, 0.3f, 1.0f, 0.03f}, false},
        {"a negative fixed step", {-1.0f, 0.3f, 1.0f, 0.03f}, false},
        {"a NaN fixed step", {nan, 0.3f, 1.0f, 0.03f}, false},
        {"a NaN time scale", {0.02f, 0.3f, nan, 0.03f}, true},
        {"an infinite time scale", {0.02f, 0.3f, infinity, 0.03f}, true},
        {"a negative time scale", {0.02f, 0.3f, -2.0f, 0.03f}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TimeManager* loaded = ReadStored(c.stored);
        {
            LogCapture log;
            if (c.badScale)
                log.Expect(LogType_Error, "is not valid; 1 is used instead");
            loaded->AwakeFromLoad(kDidLoadFromDisk);
        }
        EXPECT_GE(loaded->GetFixedDeltaTime(), 0.0001f);
        EXPECT_EQ(loaded->GetTimeScale(), c.badScale ? 1.0f : c.stored[2]);

        // A second of frames runs a bounded number of fixed steps.
        loaded->ResetTime(true);
        int steps = 0;
        for (double stamp = 0.0; stamp < 1.0; stamp += 0.1)
        {
            loaded->Update(stamp);
            while (loaded->StepFixedTime() && steps <= 20000)
                ++steps;
        }
        EXPECT_LE(steps, 10001);
    }
}

TEST_F(TimeManagerTest, TheStoredFormHoldsTheFourSettingsInOrder)
{
    manager->SetFixedDeltaTime(0.01f);
    manager->SetMaximumDeltaTime(0.25f);
    manager->SetTimeScale(1.5f);
    manager->SetMaximumParticleDeltaTime(0.04f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*manager, bytes, kNoTransferInstructionFlags, BuildTargetSelection());
    float stored[4];
    ASSERT_EQ(bytes.size(), sizeof(stored));
    std::memcpy(stored, bytes.data(), sizeof(stored));
    EXPECT_EQ(stored[0], 0.01f);
    EXPECT_EQ(stored[1], 0.25f);
    EXPECT_EQ(stored[2], 1.5f);
    EXPECT_EQ(stored[3], 0.04f);
}

TEST_F(TimeManagerTest, TheTargetFrameRateFollowsTheSetterWithoutVerticalSync)
{
    const bool batchmode = IsBatchmode();
    SetIsBatchmode(true);
    EXPECT_EQ(GetWantedVSyncCount(), 0);
    EXPECT_EQ(GetTargetFrameRate(), -1);
    EXPECT_EQ(GetActualTargetFrameRate(), -1.0f);
    EXPECT_EQ(GetEffectiveRenderFrameRate(), -1.0f);
    SetTargetFrameRate(30);
    EXPECT_EQ(GetActualTargetFrameRate(), 30.0f);
    EXPECT_EQ(GetEffectiveRenderFrameRate(), 30.0f);
    SetTargetFrameRate(0);
    EXPECT_EQ(GetActualTargetFrameRate(), -1.0f);
    SetTargetFrameRate(-1);
    SetIsBatchmode(batchmode);
}
} // namespace
