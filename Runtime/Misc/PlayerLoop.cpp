#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Export/Unsafe/ManagedTempMemScope.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoopState.h"
#include "Runtime/Misc/PlayerMemoryUsage.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
bool s_InsidePlayerLoop = false;
bool s_WorldPlayingThisFrame = false;
uint32_t s_StopRenderingReasons = 0;
bool s_FirstFrame = true;
bool s_HasFrameToPresent = true;
PlayerPause s_PlayerPause = kPlayerRunning;

ScriptingClassPtr TimeUpdateClass()
{
    return GetCoreScriptingClasses().timeUpdate;
}

// Clears the inside flag however PlayerLoop leaves.
struct InsidePlayerLoopScope
{
    InsidePlayerLoopScope() { s_InsidePlayerLoop = true; }
    ~InsidePlayerLoopScope() { s_InsidePlayerLoop = false; }
};

int RenderFrameInterval()
{
    int interval = 1;
    ScriptingExceptionPtr exception;
    Scripting::OxlenEngine::Rendering::OnDemandRenderingProxy::GetRenderFrameInterval(&interval, &exception);
    return interval;
}

void InvokeDelegate(const NativePlayerLoopSystem& system)
{
    ManagedTempMemScope tempMemory(false);
    profiling::Marker* marker = nullptr;
    if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        marker = manager->GetOrCreateMarker(profiling::kProfilerCategoryOther, system.name, 0);
    if (marker != nullptr)
        profiler_begin(marker);
    ScriptingInvocation invocation(system.updateDelegate.Resolve(), system.invokeMethod);
    // An Invoke that takes arguments gets none from the loop: it is not called. The invocation logs
    // a thrown exception; the pass goes on.
    ScriptingExceptionPtr exception;
    if (invocation.Check())
        invocation.Invoke<void>(&exception);
    if (marker != nullptr)
        profiler_end(marker);
}
} // namespace

void ExecutePlayerLoop(NativePlayerLoopSystem* system)
{
    const uint64_t count = system->numSubSystems;
    const ScriptingClassPtr timeUpdate = TimeUpdateClass();
    while (system->loopConditionFunction == nullptr || system->loopConditionFunction())
    {
        for (uint64_t i = 1; i <= count; ++i)
        {
            NativePlayerLoopSystem& record = system[i];
            if (record.updateFunction != nullptr)
            {
                if (PlayerLoopCallbacks::UpdateFunction function = *record.updateFunction)
                    function();
            }
            else if (record.invokeMethod != nullptr)
                InvokeDelegate(record);
            else
            {
                if (record.type != timeUpdate)
                    ExecutePlayerLoop(&record);
                i += record.numSubSystems;
            }
        }
        if (system->loopConditionFunction == nullptr)
            break;
    }
}

void PlayerLoop()
{
    if (s_InsidePlayerLoop)
    {
        DebugStringToFile("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                          "recursively. Please contact Customer Support with a sample project so that we can "
                          "reproduce the problem and troubleshoot it.",
                          "./Runtime/Misc/PlayerLoop", 473, -1, kLogModeError);
        return;
    }
    InsidePlayerLoopScope inside;
    NotifyPlayerMemoryUsageIfChanged();
    // Without a time manager (before the managers load) the loop has no clocks to pace.
    TimeManager* time = GetTimeManagerPtr();
    // The XR device interface has no stereo-rendering query yet: every frame follows the interval.
    s_StopRenderingReasons = UpdateOnDemandRenderingReason(
        s_StopRenderingReasons, time != nullptr ? time->GetFrameCount64() : 0, RenderFrameInterval(), false);
    if (time != nullptr)
        time->Sync(TimeManager::kSyncFrameStart);
    // The local frame debugger (not built yet) would hold the world until its first frame connects.
    s_WorldPlayingThisFrame = IsWorldPlaying();
    if (NativePlayerLoopSystem* current = GetCurrentPlayerLoop())
        ExecutePlayerLoop(current);
    if (time != nullptr)
        time->Sync(TimeManager::kSyncFrameEnd);
}

void ExecuteTimeUpdate()
{
    SwapInPendingPlayerLoop();
    if (GetDefaultPlayerLoop() == nullptr)
        InitDefaultPlayerLoop();
    NativePlayerLoopSystem* root = GetCurrentPlayerLoop();
    if (root == nullptr)
        return;
    const ScriptingClassPtr timeUpdate = TimeUpdateClass();
    for (uint64_t i = 1; i <= root->numSubSystems; ++i)
    {
        if (root[i].type == timeUpdate)
        {
            ExecutePlayerLoop(&root[i]);
            return;
        }
    }
}

bool FixedUpdateCondition()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}

uint32_t UpdateOnDemandRenderingReason(uint32_t reasons, uint64_t frameCount, int renderFrameInterval,
                                       bool xrStereoRendering)
{
    const uint64_t interval = renderFrameInterval < 1 ? 1 : uint64_t(renderFrameInterval);
    const bool skip = !xrStereoRendering && (frameCount + 1) % interval != 0;
    return skip ? (reasons | kStopRenderingOnDemand) : (reasons & ~uint32_t(kStopRenderingOnDemand));
}

uint32_t GetStopRenderingReasons()
{
    return s_StopRenderingReasons;
}

void ClearStopRenderingReasons()
{
    s_StopRenderingReasons = 0;
}

bool IsWorldPlayingThisFrame()
{
    return s_WorldPlayingThisFrame;
}

bool NeedToPerformRendering()
{
    return s_StopRenderingReasons == 0;
}

bool NeedToPerformPresent()
{
    return true;
}

bool IsFirstFrame()
{
    return s_FirstFrame;
}

void SetIsFirstFrame(bool firstFrame)
{
    s_FirstFrame = firstFrame;
}

bool HasFrameToPresent()
{
    return s_HasFrameToPresent;
}

void SetHasFrameToPresent(bool hasFrame)
{
    s_HasFrameToPresent = hasFrame;
}

PlayerPause GetPlayerPause()
{
    return s_PlayerPause;
}

void SetPlayerPauseDirect(PlayerPause pause)
{
    s_PlayerPause = pause;
}
