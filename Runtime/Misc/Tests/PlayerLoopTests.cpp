#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunExports.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopInternal.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct PhaseShape
{
    ScriptingClassPtr CoreScriptingClasses::*type;
    uint64_t steps;
    const char* firstStep;
    const char* lastStep;
};

const PhaseShape kDefaultPhases[] = {
    {&CoreScriptingClasses::timeUpdate, 1, "TimeUpdate.WaitForLastPresentationAndUpdateTime",
     "TimeUpdate.WaitForLastPresentationAndUpdateTime"},
    {&CoreScriptingClasses::initialization, 7, "Initialization.ProfilerStartFrame", "Initialization.XREarlyUpdate"},
    {&CoreScriptingClasses::earlyUpdate, 31, "EarlyUpdate.PollPlayerConnection",
     "EarlyUpdate.PerformanceAnalyticsUpdate"},
    {&CoreScriptingClasses::fixedUpdate, 13, "FixedUpdate.ClearLines", "FixedUpdate.ScriptRunDelayedFixedFrameRate"},
    {&CoreScriptingClasses::preUpdate, 10, "PreUpdate.PhysicsUpdate", "PreUpdate.UpdateVideo"},
    {&CoreScriptingClasses::update, 4, "Update.ScriptRunBehaviourUpdate", "Update.DirectorUpdate"},
    {&CoreScriptingClasses::preLateUpdate, 12, "PreLateUpdate.AIUpdatePostScript",
     "PreLateUpdate.ScriptRunBehaviourLateUpdate"},
    {&CoreScriptingClasses::postLateUpdate, 43, "PostLateUpdate.PlayerSendFrameStarted",
     "PostLateUpdate.GraphicsWarmupPreloadedShaders"},
};

// A condition that holds for a set number of asks.
int g_PassesLeft = 0;
int g_ConditionAsks = 0;
bool CountdownCondition()
{
    ++g_ConditionAsks;
    return g_PassesLeft-- > 0;
}

void ReenterPlayerLoop()
{
    g_PlayerLoopStepRuns.push_back(1000);
    PlayerLoop();
}

// The steps a frame of the default loop runs with every slot recording, without the fixed steps,
// which run as often as the fixed clock lags: the TimeUpdate step, then all others in order.
std::vector<size_t> ExpectedDefaultFrame()
{
    std::vector<size_t> steps;
    for (size_t i = 1; i < PlayerLoopCallbacks::kStepCount; ++i)
    {
        if (i < PlayerLoopStepIndex("FixedUpdate.ClearLines") ||
            i > PlayerLoopStepIndex("FixedUpdate.ScriptRunDelayedFixedFrameRate"))
            steps.push_back(i);
    }
    return steps;
}

std::vector<size_t> WithoutFixedSteps(std::vector<size_t> steps)
{
    std::erase_if(steps,
                  [](size_t i)
                  {
                      return i >= PlayerLoopStepIndex("FixedUpdate.ClearLines") &&
                             i <= PlayerLoopStepIndex("FixedUpdate.ScriptRunDelayedFixedFrameRate");
                  });
    return steps;
}

TEST_F(PlayerLoopTest, DefaultLoopHasEveryPhaseWithItsStepsInTableOrder)
{
    PlayerLoopSystemsInternal loop;
    GetDefaultPlayerLoopInternal(loop);
    ASSERT_EQ(loop.size(), kDefaultPlayerLoopRecordCount);
    EXPECT_EQ(loop[0].type, nullptr);
    EXPECT_EQ(loop[0].numSubSystems, 129);
    size_t record = 1;
    size_t step = 0;
    for (const PhaseShape& phase : kDefaultPhases)
    {
        const PlayerLoopSystemInternal& group = loop[record++];
        ASSERT_NE(Classes().*phase.type, nullptr);
        EXPECT_EQ(group.type, Classes().*phase.type);
        EXPECT_EQ(uint64_t(group.numSubSystems), phase.steps);
        EXPECT_EQ(group.updateFunction, nullptr);
        EXPECT_EQ(group.loopConditionFunction,
                  phase.type == &CoreScriptingClasses::fixedUpdate ? &FixedUpdateCondition : nullptr);
        EXPECT_EQ(PlayerLoopStepIndex(phase.firstStep), step);
        for (uint64_t i = 0; i < phase.steps; ++i, ++step)
        {
            const PlayerLoopSystemInternal& entry = loop[record++];
            EXPECT_EQ(entry.updateFunction, PlayerLoopCallbacks::GetStepSlot(step));
            EXPECT_NE(entry.type, nullptr) << PlayerLoopCallbacks::GetStepSampleName(step);
            EXPECT_EQ(entry.type, gPlayerLoopCallbacks.stepTypes[step]);
            EXPECT_EQ(entry.numSubSystems, 0);
            EXPECT_FALSE(entry.updateDelegate);
        }
        EXPECT_EQ(PlayerLoopStepIndex(phase.lastStep), step - 1);
    }
    EXPECT_EQ(step, PlayerLoopCallbacks::kStepCount);
    // The step classes are the nested classes of their phases.
    EXPECT_STREQ(
        scripting_class_get_name(gPlayerLoopCallbacks.stepTypes[PlayerLoopStepIndex("EarlyUpdate.UpdatePreloading")]),
        "UpdatePreloading");
}

TEST_F(PlayerLoopTest, AFrameRunsTimeUpdateApartAndThenEveryFilledSlotInOrder)
{
    FillAllSlotsWithRecorders();
    g_PlayerLoopStepRuns.clear();
    ExecuteTimeUpdate();
    EXPECT_EQ(g_PlayerLoopStepRuns, std::vector<size_t>{0});
    g_PlayerLoopStepRuns.clear();
    PlayerLoop();
    EXPECT_EQ(WithoutFixedSteps(g_PlayerLoopStepRuns), ExpectedDefaultFrame());

    // Empty slots do nothing; a slot filled later takes effect in the loop that points at it.
    EmptySlots();
    EXPECT_EQ(RunFrame(), std::vector<size_t>{});
    *PlayerLoopCallbacks::GetStepSlot(PlayerLoopStepIndex("Update.DirectorUpdate")) =
        &RecordPlayerLoopStep<PlayerLoopCallbacks::kStepCount>;
    EXPECT_EQ(RunFrame(), std::vector<size_t>{PlayerLoopCallbacks::kStepCount});
}

TEST_F(PlayerLoopTest, ReenteringThePlayerLoopIsRefusedAndTheOuterFrameGoesOn)
{
    ExecuteTimeUpdate();
    FillAllSlotsWithRecorders();
    *PlayerLoopCallbacks::GetStepSlot(PlayerLoopStepIndex("Update.ScriptRunBehaviourUpdate")) = &ReenterPlayerLoop;
    LogCapture log;
    log.Expect(LogType_Error, "recursively");
    g_PlayerLoopStepRuns.clear();
    PlayerLoop();
    EXPECT_EQ(log.Texts(LogType_Error),
              std::vector<std::string>{
                  "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
                  "Please contact Customer Support with a sample project so that we can reproduce the problem and "
                  "troubleshoot it.\n"});
    std::vector<size_t> expected = ExpectedDefaultFrame();
    for (size_t& step : expected)
    {
        if (step == PlayerLoopStepIndex("Update.ScriptRunBehaviourUpdate"))
            step = 1000;
    }
    EXPECT_EQ(WithoutFixedSteps(g_PlayerLoopStepRuns), expected);
    // The inside flag was cleared: the next frame runs.
    g_PlayerLoopStepRuns.clear();
    PlayerLoop();
    EXPECT_FALSE(g_PlayerLoopStepRuns.empty());
}

TEST_F(PlayerLoopTest, LoopConditionIsAskedBeforeEveryPass)
{
    FillAllSlotsWithRecorders();
    const size_t step = PlayerLoopStepIndex("FixedUpdate.ClearLines");
    NativePlayerLoopSystem records[2];
    records[0].numSubSystems = 1;
    records[0].loopConditionFunction = &CountdownCondition;
    records[1].updateFunction = PlayerLoopCallbacks::GetStepSlot(step);
    for (int passes : {0, 1, 3})
    {
        g_PlayerLoopStepRuns.clear();
        g_PassesLeft = passes;
        g_ConditionAsks = 0;
        ExecutePlayerLoop(&records[0]);
        EXPECT_EQ(g_PlayerLoopStepRuns, std::vector<size_t>(size_t(passes), step));
        EXPECT_EQ(g_ConditionAsks, passes + 1);
    }
    // Without a condition: exactly one pass.
    records[0].loopConditionFunction = nullptr;
    g_PlayerLoopStepRuns.clear();
    ExecutePlayerLoop(&records[0]);
    EXPECT_EQ(g_PlayerLoopStepRuns, std::vector<size_t>{step});
}

TEST_F(PlayerLoopTest, ACustomLoopTakesEffectAtTheNextTimeUpdate)
{
    FillAllSlotsWithRecorders();
    ExecuteTimeUpdate();
    const std::vector<PlayerLoopSystemInternal> custom = {
        Group(nullptr, 4),
        Group(Classes().timeUpdate, 1),
        Step("TimeUpdate.WaitForLastPresentationAndUpdateTime"),
        Group(Classes().update, 1),
        Step("Update.ScriptRunDelayedTasks"),
    };
    ASSERT_TRUE(SetLoop(custom));
    // Read back at once, already in this frame.
    PlayerLoopSystemsInternal current;
    GetCurrentPlayerLoopInternal(current);
    ASSERT_EQ(current.size(), custom.size());
    for (size_t i = 0; i < custom.size(); ++i)
    {
        EXPECT_EQ(current[i].type, custom[i].type);
        EXPECT_EQ(current[i].updateFunction, custom[i].updateFunction);
        EXPECT_EQ(current[i].numSubSystems, custom[i].numSubSystems);
    }
    // This frame still runs the default loop.
    g_PlayerLoopStepRuns.clear();
    PlayerLoop();
    EXPECT_EQ(WithoutFixedSteps(g_PlayerLoopStepRuns), ExpectedDefaultFrame());
    // The next one runs the custom loop.
    EXPECT_EQ(RunFrame(), (std::vector<size_t>{0, PlayerLoopStepIndex("Update.ScriptRunDelayedTasks")}));
    EXPECT_NE(GetCurrentPlayerLoop(), GetDefaultPlayerLoop());
    EXPECT_EQ(GetPendingPlayerLoop(), nullptr);

    // Reset: the default loop is what scripts read, and runs from the next frame.
    ResetDefaultPlayerLoop();
    current.clear();
    GetCurrentPlayerLoopInternal(current);
    EXPECT_EQ(current.size(), kDefaultPlayerLoopRecordCount);
    RunFrame();
    EXPECT_EQ(GetCurrentPlayerLoop(), GetDefaultPlayerLoop());
    EXPECT_FALSE(IsCustomPlayerLoopSet());
}

TEST_F(PlayerLoopTest, TimeUpdateRunsOnlyFromItsOwnGroupWhereverItIs)
{
    FillAllSlotsWithRecorders();
    ExecuteTimeUpdate();
    const size_t timeStep = PlayerLoopStepIndex("TimeUpdate.WaitForLastPresentationAndUpdateTime");
    const size_t updateStep = PlayerLoopStepIndex("Update.DirectorUpdate");
    struct
    {
        const char* name;
        std::vector<PlayerLoopSystemInternal> loop;
        std::vector<size_t> timeUpdate;
        std::vector<size_t> rest;
    } cases[] = {
        {"no TimeUpdate group",
         {Group(nullptr, 2), Group(Classes().update, 1), Step("Update.DirectorUpdate")},
         {},
         {updateStep}},
        {"TimeUpdate inside another phase",
         {Group(nullptr, 4), Group(Classes().update, 3), Step("Update.DirectorUpdate"), Group(Classes().timeUpdate, 1),
          Step("TimeUpdate.WaitForLastPresentationAndUpdateTime")},
         {timeStep},
         {updateStep}},
        {"steps straight under the root",
         {Group(nullptr, 2), Step("Update.DirectorUpdate"), Step("TimeUpdate.WaitForLastPresentationAndUpdateTime")},
         {},
         {updateStep, timeStep}},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SetLoop(c.loop)) << c.name;
        g_PlayerLoopStepRuns.clear();
        ExecuteTimeUpdate();
        EXPECT_EQ(g_PlayerLoopStepRuns, c.timeUpdate) << c.name;
        g_PlayerLoopStepRuns.clear();
        PlayerLoop();
        EXPECT_EQ(g_PlayerLoopStepRuns, c.rest) << c.name;
    }
}

TEST_F(PlayerLoopTest, SettingTwiceKeepsTheSecondAndAnEmptyLoopCancelsAndKeepsTheRunningOne)
{
    FillAllSlotsWithRecorders();
    ExecuteTimeUpdate();
    const std::vector<PlayerLoopSystemInternal> first = {Group(nullptr, 1), Step("Update.DirectorUpdate")};
    const std::vector<PlayerLoopSystemInternal> second = {Group(nullptr, 1), Step("PreUpdate.AIUpdate")};
    ASSERT_TRUE(SetLoop(first));
    ASSERT_TRUE(SetLoop(second));
    EXPECT_EQ(RunFrame(), std::vector<size_t>{PlayerLoopStepIndex("PreUpdate.AIUpdate")});

    NativePlayerLoopSystem* running = GetCurrentPlayerLoop();
    ASSERT_TRUE(SetLoop(first));
    ASSERT_TRUE(SetLoop({}));
    EXPECT_EQ(GetPendingPlayerLoop(), nullptr);
    PlayerLoopSystemsInternal current;
    GetCurrentPlayerLoopInternal(current);
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(current[1].updateFunction, second[1].updateFunction);
    EXPECT_EQ(RunFrame(), std::vector<size_t>{PlayerLoopStepIndex("PreUpdate.AIUpdate")});
    EXPECT_EQ(GetCurrentPlayerLoop(), running);
}

TEST_F(PlayerLoopTest, ALoopThatIsNoConsistentTreeOfEngineFunctionsIsRefusedAndTheRunningOneStays)
{
    FillAllSlotsWithRecorders();
    ExecuteTimeUpdate();
    const std::vector<PlayerLoopSystemInternal> pending = {Group(nullptr, 1), Step("PreUpdate.AIUpdate")};
    ASSERT_TRUE(SetLoop(pending));
    NativePlayerLoopSystem* const pendingRoot = GetPendingPlayerLoop();

    static PlayerLoopCallbacks::UpdateFunction s_Foreign = nullptr;
    PlayerLoopSystemInternal foreignFunction = Step("Update.DirectorUpdate");
    foreignFunction.updateFunction = &s_Foreign;
    PlayerLoopSystemInternal misalignedSlot = Step("Update.DirectorUpdate");
    misalignedSlot.updateFunction = reinterpret_cast<PlayerLoopCallbacks::UpdateFunction*>(
        reinterpret_cast<char*>(misalignedSlot.updateFunction) + 1);
    PlayerLoopSystemInternal foreignCondition = Group(Classes().fixedUpdate, 0);
    foreignCondition.loopConditionFunction = &CountdownCondition;
    struct
    {
        const char* name;
        std::vector<PlayerLoopSystemInternal> loop;
        const char* error;
    } cases[] = {
        {"root counts too few",
         {Group(nullptr, 1), Group(Classes().update, 0), Step("Update.DirectorUpdate")},
         "the root entry counts 1 sub-systems but 2 entries follow it"},
        {"root counts too many",
         {Group(nullptr, 5), Step("Update.DirectorUpdate")},
         "the root entry counts 5 sub-systems but 1 entries follow it"},
        {"child overruns its parent",
         {Group(nullptr, 3), Group(Classes().update, 1), Step("Update.DirectorUpdate"), Group(Classes().preUpdate, 1)},
         "entry 3 counts 1 sub-systems, more than its parent holds"},
        {"grandchild overruns its parent",
         {Group(nullptr, 4), Group(Classes().update, 2), Group(Classes().preUpdate, 2), Step("Update.DirectorUpdate"),
          Step("PreUpdate.AIUpdate")},
         "entry 2 counts 2 sub-systems, more than its parent holds"},
        {"negative count",
         {Group(nullptr, 1), Group(Classes().update, -1)},
         "entry 1 has a negative number of sub-systems (-1)"},
        {"function outside the step table",
         {Group(nullptr, 1), foreignFunction},
         "entry 1 has an update function that is not a native step of the default loop"},
        {"address inside a slot",
         {Group(nullptr, 1), misalignedSlot},
         "entry 1 has an update function that is not a native step of the default loop"},
        {"foreign condition",
         {Group(nullptr, 1), foreignCondition},
         "entry 1 has a loop condition that is not one of the default loop"},
    };
    for (const auto& c : cases)
    {
        core::string error;
        EXPECT_FALSE(SetPlayerLoopInternal(c.loop.data(), c.loop.size(), error)) << c.name;
        EXPECT_STREQ(error.c_str(), c.error) << c.name;
        EXPECT_EQ(GetPendingPlayerLoop(), pendingRoot) << c.name;
    }
    EXPECT_EQ(RunFrame(), std::vector<size_t>{PlayerLoopStepIndex("PreUpdate.AIUpdate")});

    // The fixed-update condition and slots of the table are accepted, also on a step with children.
    PlayerLoopSystemInternal fixed = Group(Classes().fixedUpdate, 1);
    fixed.loopConditionFunction = &FixedUpdateCondition;
    PlayerLoopSystemInternal parentStep = Step("Update.DirectorUpdate");
    parentStep.numSubSystems = 1;
    EXPECT_TRUE(
        SetLoop({Group(nullptr, 4), fixed, Step("FixedUpdate.ClearLines"), parentStep, Step("PreUpdate.AIUpdate")}));
}

TEST_F(PlayerLoopTest, OnDemandRenderingSkipsFramesBetweenIntervals)
{
    struct
    {
        int interval;
        bool xrStereo;
        std::vector<bool> renders;
    } cases[] = {
        {3, false, {false, false, true, false, false, true}},
        {1, false, {true, true, true, true, true, true}},
        {2, false, {false, true, false, true, false, true}},
        // An interval below 1 counts as 1.
        {0, false, {true, true, true, true, true, true}},
        {-4, false, {true, true, true, true, true, true}},
        {3, true, {true, true, true, true, true, true}},
    };
    for (const auto& c : cases)
    {
        for (uint64_t frame = 0; frame < c.renders.size(); ++frame)
        {
            const uint32_t reasons = UpdateOnDemandRenderingReason(0, frame, c.interval, c.xrStereo);
            EXPECT_EQ(reasons == 0, c.renders[frame]) << "interval " << c.interval << " frame " << frame;
        }
    }
    // Other reasons are kept.
    EXPECT_EQ(UpdateOnDemandRenderingReason(0x6, 2, 3, false), 0x6u);
    EXPECT_EQ(UpdateOnDemandRenderingReason(0x6, 0, 3, false), 0x7u);
    EXPECT_EQ(UpdateOnDemandRenderingReason(0x7, 0, 3, true), 0x6u);
}

TEST_F(PlayerLoopTest, MissingPhaseOrStepClassesAreAStartUpErrorNamingTheClass)
{
    EXPECT_TRUE(CheckPlayerLoopScriptingClasses());
    struct
    {
        ScriptingClassPtr CoreScriptingClasses::*member;
        const char* name;
    } cases[] = {
        {&CoreScriptingClasses::timeUpdate, "OxlenEngine.PlayerLoop.TimeUpdate"},
        {&CoreScriptingClasses::postLateUpdate, "OxlenEngine.PlayerLoop.PostLateUpdate"},
        {&CoreScriptingClasses::earlyUpdateUpdatePreloading, "OxlenEngine.PlayerLoop.EarlyUpdate/UpdatePreloading"},
    };
    for (const auto& c : cases)
    {
        ScriptingClassPtr& slot = Classes().*c.member;
        const ScriptingClassPtr saved = slot;
        slot = nullptr;
        LogCapture log;
        log.Expect(LogType_Error, c.name);
        EXPECT_FALSE(CheckPlayerLoopScriptingClasses()) << c.name;
        EXPECT_EQ(log.Texts(LogType_Error),
                  std::vector<std::string>{std::string("The player loop cannot run: the class ") + c.name +
                                           " is missing from OxlenEngine.CoreModule.dll\n"});
        slot = saved;
    }
}

TEST_F(PlayerLoopTest, CleanupFreesEveryLoopAndTheNextTimeUpdateBuildsTheDefaultAgain)
{
    FillAllSlotsWithRecorders();
    ExecuteTimeUpdate();
    ASSERT_TRUE(SetLoop({Group(nullptr, 1), Step("PreUpdate.AIUpdate")}));
    PlayerLoopCleanup();
    EXPECT_EQ(GetCurrentPlayerLoop(), nullptr);
    EXPECT_EQ(GetPendingPlayerLoop(), nullptr);
    EXPECT_EQ(GetDefaultPlayerLoop(), nullptr);
    EXPECT_FALSE(IsCustomPlayerLoopSet());
    // Nothing to run before the next TimeUpdate.
    g_PlayerLoopStepRuns.clear();
    PlayerLoop();
    EXPECT_TRUE(g_PlayerLoopStepRuns.empty());
    std::vector<size_t> expected = ExpectedDefaultFrame();
    expected.insert(expected.begin(), 0);
    EXPECT_EQ(WithoutFixedSteps(RunFrame()), expected);
}
} // namespace

namespace
{
NatrunObject* RecordDelegateInvoke(const NatrunMethod*, void*, void**)
{
    g_PlayerLoopStepRuns.push_back(2000);
    return nullptr;
}

NatrunObject* ThrowFromDelegate(const NatrunMethod*, void*, void**)
{
    natrun_raise_exception(
        natrun_exception_from_name_msg(natrun_get_corlib(), "System", "InvalidOperationException", "update failed"));
    return nullptr;
}

// A delegate class of its own image whose Invoke runs the body; with `takesInt`, Invoke(int).
ScriptingObjectPtr NewPlayerLoopDelegate(const char* name, NatrunMethodBody body, bool takesInt = false)
{
    NatrunClass* klass = natrunbuild_class_new(
        natrunbuild_image_new(name), "Tests", name,
        natrun_class_from_name(natrun_get_corlib(), "System", "MulticastDelegate"), kNatrunTypeAttributePublic);
    const NatrunType* parameters[] = {
        natrun_class_get_type(natrun_class_from_name(natrun_get_corlib(), "System", "Int32"))};
    natrunbuild_class_add_method(klass, "Invoke", body, kNatrunMethodAttributePublic, nullptr, takesInt ? 1 : 0,
                                 takesInt ? parameters : nullptr, nullptr);
    return scripting_object_new(klass);
}

// An entry of the phase class that runs a new delegate.
PlayerLoopSystemInternal DelegateEntry(ScriptingClassPtr type, const char* name, NatrunMethodBody body,
                                       bool takesInt = false)
{
    PlayerLoopSystemInternal entry;
    entry.type = type;
    entry.updateDelegate = NewPlayerLoopDelegate(name, body, takesInt);
    return entry;
}

TEST_F(PlayerLoopTest, DelegatesRunInTheirPlaceAndOneThatThrowsIsLoggedWithoutStoppingTheFrame)
{
    FillAllSlotsWithRecorders();
    ExecuteTimeUpdate();
    const PlayerLoopSystemInternal recording =
        DelegateEntry(Classes().update, "RecordingUpdate", &RecordDelegateInvoke);
    const PlayerLoopSystemInternal throwing = DelegateEntry(Classes().preUpdate, "ThrowingUpdate", &ThrowFromDelegate);
    // An Invoke that needs arguments gets none from the loop and is not called.
    const PlayerLoopSystemInternal needsArgument =
        DelegateEntry(Classes().update, "ArgumentUpdate", &RecordDelegateInvoke, true);
    ASSERT_TRUE(
        SetLoop({Group(nullptr, 5), recording, throwing, needsArgument, recording, Step("Update.DirectorUpdate")}));
    // The delegates are held by the loop, and scripts read them back.
    PlayerLoopSystemsInternal current;
    GetCurrentPlayerLoopInternal(current);
    ASSERT_EQ(current.size(), 6u);
    EXPECT_EQ(current[1].updateDelegate, recording.updateDelegate);
    EXPECT_EQ(current[2].updateDelegate, throwing.updateDelegate);
    EXPECT_EQ(GetPendingPlayerLoop()[1].name, core::string("Update"));

    ExecuteTimeUpdate();
    LogCapture log;
    log.Expect(LogType_Error, "InvalidOperationException: update failed");
    g_PlayerLoopStepRuns.clear();
    PlayerLoop();
    EXPECT_EQ(g_PlayerLoopStepRuns, (std::vector<size_t>{2000, 2000, PlayerLoopStepIndex("Update.DirectorUpdate")}));
}
} // namespace

namespace
{
NatrunObject* ResetFromDelegate(const NatrunMethod*, void*, void**)
{
    g_PlayerLoopStepRuns.push_back(3000);
    ResetDefaultPlayerLoop();
    return nullptr;
}

TEST_F(PlayerLoopTest, ADelegateThatResetsTheLoopLetsTheRunningLoopFinishItsFrame)
{
    FillAllSlotsWithRecorders();
    ExecuteTimeUpdate();
    const PlayerLoopSystemInternal resetting = DelegateEntry(Classes().update, "ResettingUpdate", &ResetFromDelegate);
    const PlayerLoopSystemInternal recording =
        DelegateEntry(Classes().update, "RecordingAfterReset", &RecordDelegateInvoke);
    ASSERT_TRUE(SetLoop({Group(nullptr, 3), resetting, recording, Step("Update.DirectorUpdate")}));
    ExecuteTimeUpdate();
    g_PlayerLoopStepRuns.clear();
    PlayerLoop();
    // The running records stay whole until the next TimeUpdate replaces them.
    EXPECT_EQ(g_PlayerLoopStepRuns, (std::vector<size_t>{3000, 2000, PlayerLoopStepIndex("Update.DirectorUpdate")}));
    EXPECT_EQ(WithoutFixedSteps(RunFrame()).size(), ExpectedDefaultFrame().size() + 1);
    EXPECT_EQ(GetCurrentPlayerLoop(), GetDefaultPlayerLoop());
}

TEST_F(PlayerLoopTest, QuittingResetsToTheDefaultLoop)
{
    ExecuteTimeUpdate();
    ASSERT_TRUE(SetLoop({Group(nullptr, 1), Step("PreUpdate.AIUpdate")}));
    RunFrame();
    ASSERT_NE(GetCurrentPlayerLoop(), GetDefaultPlayerLoop());
    GlobalCallbacks::Get().playerQuit.Invoke();
    EXPECT_FALSE(IsCustomPlayerLoopSet());
    EXPECT_EQ(GetPendingPlayerLoop(), GetDefaultPlayerLoop());
    RunFrame();
    EXPECT_EQ(GetCurrentPlayerLoop(), GetDefaultPlayerLoop());
}
} // namespace
