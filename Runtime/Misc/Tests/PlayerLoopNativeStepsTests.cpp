#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopNativeSteps.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
double s_NativeStepsClock = 0.0;
double NativeStepsClock()
{
    return s_NativeStepsClock;
}

// The player loop with the engine's own steps, the null graphics device and a time manager on a
// clock of the test's.
class PlayerLoopNativeStepsTest : public PlayerLoopTest
{
protected:
    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        s_NativeStepsClock = 0.0;
        SetTimeSinceStartupFunction(&NativeStepsClock);
        time = Make<TimeManager>();
        time->Reset();
        time->AwakeFromLoad(kDefaultAwakeFromLoad);
        time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        InitializeGfxDevice();
        InitPlayerLoopCallbacks();
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupFunction(nullptr);
        PlayerLoopTest::TearDown();
    }

    TimeManager* time = nullptr;
};

TEST_F(PlayerLoopNativeStepsTest, TheLifecycleFillsItsOwnStepsAndLeavesTheOthersEmpty)
{
    const std::set<std::string> filled = {
        "TimeUpdate.WaitForLastPresentationAndUpdateTime",
        "Initialization.ProfilerStartFrame",
        "EarlyUpdate.PollPlayerConnection",
        "EarlyUpdate.ExecuteMainThreadJobs",
        "EarlyUpdate.ClearLines",
        "EarlyUpdate.PresentBeforeUpdate",
        "EarlyUpdate.UpdatePreloading",
        "EarlyUpdate.PlayerCleanupCachedData",
        "EarlyUpdate.ScriptRunDelayedStartupFrame",
        "EarlyUpdate.DeliverIosPlatformEvents",
        "FixedUpdate.ClearLines",
        "FixedUpdate.ScriptRunBehaviourFixedUpdate",
        "FixedUpdate.ScriptRunDelayedFixedFrameRate",
        "Update.ScriptRunBehaviourUpdate",
        "Update.ScriptRunDelayedDynamicFrameRate",
        "Update.ScriptRunDelayedTasks",
        "PreLateUpdate.ScriptRunBehaviourLateUpdate",
        "PostLateUpdate.PlayerSendFrameStarted",
        "PostLateUpdate.ScriptRunDelayedDynamicFrameRate",
        "PostLateUpdate.PlayerUpdateCanvases",
        "PostLateUpdate.PlayerEmitCanvasGeometry",
        "PostLateUpdate.FinishFrameRendering",
        "PostLateUpdate.PlayerSendFrameComplete",
        "PostLateUpdate.PresentAfterDraw",
        "PostLateUpdate.PlayerSendFramePostPresent",
        "PostLateUpdate.TriggerEndOfFrameCallbacks",
        "PostLateUpdate.ProfilerSynchronizeStats",
        "PostLateUpdate.MemoryFrameMaintenance",
        "PostLateUpdate.ProfilerEndFrame",
    };
    std::set<std::string> found;
    for (size_t i = 0; i < PlayerLoopCallbacks::kStepCount; ++i)
    {
        if (*PlayerLoopCallbacks::GetStepSlot(i) != nullptr)
            found.insert(PlayerLoopCallbacks::GetStepSampleName(i));
    }
    EXPECT_EQ(found, filled);
    // The two delayed-call steps of one name are two functions: each samples its own phase.
    EXPECT_NE(gPlayerLoopCallbacks.Update.ScriptRunDelayedDynamicFrameRate,
              gPlayerLoopCallbacks.PostLateUpdate.ScriptRunDelayedDynamicFrameRate);
    EXPECT_NE(gPlayerLoopCallbacks.FrameEvents.OnBeforeRenderCallback, nullptr);
}

TEST_F(PlayerLoopNativeStepsTest, ScriptsRunThroughTheLoopOncePerFrameAndOncePerFixedStep)
{
    GameObject* gameObject = MakeGameObject("Mover", true);
    TestBehaviour* behaviour = Make<TestBehaviour>();
    behaviour->label = "mover";
    behaviour->managers = TestBehaviour::kJoinsAll;
    gameObject->AddComponentInternal(behaviour);

    int fixedSteps = 0;
    // The first fixed step after a reset runs at the current fixed time, without advancing it.
    int pendingStep = 1;
    for (double stamp : {0.0, 0.05, 0.1, 0.11})
    {
        s_NativeStepsClock = stamp;
        g_BehaviourEvents.clear();
        const double fixedBefore = time->GetFixedTime();
        ExecuteTimeUpdate();
        PlayerLoop();
        const int steps =
            int(std::lround((time->GetFixedTime() - fixedBefore) / time->GetFixedDeltaTime())) + pendingStep;
        pendingStep = 0;
        fixedSteps += steps;
        std::vector<std::string> expected(size_t(steps), "mover FixedUpdate");
        expected.push_back("mover Update");
        expected.push_back("mover LateUpdate");
        EXPECT_EQ(g_BehaviourEvents, expected) << "stamp " << stamp;
    }
    // The clock lagged by several fixed steps over the frames.
    EXPECT_GE(fixedSteps, 4);
    EXPECT_EQ(time->GetFrameCount64(), 4u);

    // A world that does not play runs no fixed update, but the frame's updates still run.
    SetIsWorldPlaying(false);
    s_NativeStepsClock = 0.3;
    g_BehaviourEvents.clear();
    ExecuteTimeUpdate();
    PlayerLoop();
    SetIsWorldPlaying(true);
    EXPECT_EQ(g_BehaviourEvents, (std::vector<std::string>{"mover Update", "mover LateUpdate"}));
}
} // namespace
