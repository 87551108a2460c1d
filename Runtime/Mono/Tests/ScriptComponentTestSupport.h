#pragma once
// Shared by the tests of the script component, its messages and its coroutines: script components
// of the "ScriptTests.dll" classes on game objects made in code, a delayed-call manager on a test
// clock, one frame of the player loop's script points driven by hand, and the events the test
// scripts record.
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptHostsTestSupport.h"

struct ScriptComponentClock
{
    double time = 0.0;
    double fixedTime = 0.0;
    int64_t frame = 0;
};

inline ScriptComponentClock& TheScriptComponentClock()
{
    static ScriptComponentClock clock;
    return clock;
}

constexpr int kScriptComponentDelayedCallSlot = 8;

inline double ScriptComponentFrameTime()
{
    return TheScriptComponentClock().time;
}

inline double ScriptComponentFixedTime()
{
    return TheScriptComponentClock().fixedTime;
}

inline int64_t ScriptComponentFrameCount()
{
    return TheScriptComponentClock().frame;
}

// The delayed-call manager in its context slot, on the test clock from zero.
inline void InstallScriptComponentClock(DelayedCallManager* delayedCalls)
{
    SetManagerPtrInContext(kScriptComponentDelayedCallSlot, delayedCalls);
    static const DelayedCallTimeSource source = {&ScriptComponentFixedTime, &ScriptComponentFrameTime,
                                                 &ScriptComponentFrameTime, &ScriptComponentFrameCount};
    SetDelayedCallTimeSource(&source);
    TheScriptComponentClock() = ScriptComponentClock();
}

inline void RemoveScriptComponentClock(DelayedCallManager* delayedCalls)
{
    delayedCalls->ClearAll();
    SetManagerPtrInContext(kScriptComponentDelayedCallSlot, nullptr);
    SetDelayedCallTimeSource(nullptr);
}

// One frame of the script points, in the player loop's order, at the given time.
inline void RunScriptComponentFrame(DelayedCallManager& delayedCalls, double time)
{
    ScriptComponentClock& clock = TheScriptComponentClock();
    ++clock.frame;
    clock.time = time;
    clock.fixedTime = time;
    delayedCalls.Update(DelayedCallManager::kCallAtStartupStep);
    delayedCalls.Update(DelayedCallManager::kCallInFixedStep);
    GetFixedBehaviourManager().Update();
    delayedCalls.Update(DelayedCallManager::kCallInFrame);
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    delayedCalls.Update(DelayedCallManager::kCallInFrame);
    delayedCalls.Update(DelayedCallManager::kCallAtEndOfFrame);
}

// What the test scripts recorded since the last call, space-separated; forgotten.
inline std::string TakeScriptTestEvents()
{
    ScriptingClassPtr probe = scripting_class_from_fullname("ScriptTests.dll", "ScriptTests", "Probe");
    ScriptingInvocation invocation(scripting_class_get_method_from_name(probe, "TakeEvents", -1));
    ScriptingExceptionPtr exception;
    return scripting_cpp_string_for(invocation.Invoke<ScriptingStringPtr>(&exception)).c_str();
}

class ScriptComponentTest : public ScriptHostsTest
{
protected:
    void SetUp() override
    {
        ScriptHostsTest::SetUp();
        delayedCalls = Make<DelayedCallManager>();
        InstallScriptComponentClock(delayedCalls);
        TakeEvents();
    }
    void TearDown() override
    {
        RemoveScriptComponentClock(delayedCalls);
        ScriptHostsTest::TearDown();
    }

    static ScriptingClassPtr ScriptClass(const char* nameSpace, const char* name)
    {
        return scripting_class_from_fullname("ScriptTests.dll", nameSpace, name);
    }
    // A script component of the class on the game object, its script made at run time; it wakes as
    // a component added from code does.
    DuviZaderadir* AddScript(GameObject& gameObject, const char* className, const char* nameSpace = "ScriptTests")
    {
        DuviZaderadir* behaviour = Make<DuviZaderadir>();
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetScript(CreateMonoScriptFromScriptingType(ScriptClass(nameSpace, className)),
                             ScriptingObjectPtr());
        return behaviour;
    }
    // A component of the class with its enabled flag as loaded, awoken on the game object as a loaded
    // component is.
    DuviZaderadir* LoadScript(GameObject& gameObject, const char* className, bool enabled)
    {
        DuviZaderadir* behaviour = Make<DuviZaderadir>();
        behaviour->SetEnabled(enabled);
        behaviour->SetScript(CreateMonoScriptFromScriptingType(ScriptClass("ScriptTests", className)),
                             ScriptingObjectPtr());
        gameObject.AddComponentInternal(behaviour);
        return behaviour;
    }

    // What the test scripts recorded since the last call, space-separated; forgotten.
    static std::string TakeEvents() { return TakeScriptTestEvents(); }

    // One frame of the script points, in the player loop's order, at the given time.
    void RunFrame(double time) { RunScriptComponentFrame(*delayedCalls, time); }
    // Frames at 0.1 s steps after the current time.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame(TheScriptComponentClock().time + 0.1);
    }

    DelayedCallManager* delayedCalls = nullptr;
};
