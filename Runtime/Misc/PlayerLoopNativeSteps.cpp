#include "Runtime/Misc/PlayerLoopNativeSteps.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopTime.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// The development connections the loop polls: the player connection among them.
constexpr uint32_t kPlayerLoopConnectionsPollMask = 14;

profiling::Marker s_PlayerLoopMarker(profiling::kProfilerCategoryPlayerLoop, "PlayerLoop", 0);
profiling::Marker s_LoadingUpdatePreloadingMarker(profiling::kProfilerCategoryPlayerLoop, "Loading.UpdatePreloading",
                                                  0);
// Whether this step began the "PlayerLoop" sample it ends at the next frame.
bool s_PlayerLoopSampleOpen = false;

void RunDelayedCalls(int modeMask)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(modeMask);
}

void CallHook(PlayerLoopCallbacks::UpdateFunction hook)
{
    if (hook != nullptr)
        hook();
}

struct TimeUpdateWaitForLastPresentationAndUpdateTimeRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward, profiling::kProfilerCategoryVSync> sample(
            "TimeUpdate.WaitForLastPresentationAndUpdateTime");
        PlayerLoopSyncTime(4);
        // The graphics device does not wait for a presentation yet: the frame's time stamp is the
        // time since start-up, as in batch mode. The frame-timing manager comes with the device.
        PlayerLoopUpdateTime();
    }
};

struct InitializationProfilerStartFrameRegistrator
{
    // No sample of its own: it ends the frame's "PlayerLoop" sample and begins the next one.
    static void Forward()
    {
        // The null device presents in mode 0, whose counters flush here; the device's frame
        // statistics come with the graphics device.
        profiler_flush_counters();
        if (s_PlayerLoopSampleOpen)
            profiler_end(&s_PlayerLoopMarker);
        profiler_start_new_frame();
        profiler_begin(&s_PlayerLoopMarker);
        s_PlayerLoopSampleOpen = true;
    }
};

struct EarlyUpdatePollPlayerConnectionRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.PollPlayerConnection");
        DevConnectionsPoll(kPlayerLoopConnectionsPollMask);
    }
};

struct EarlyUpdateExecuteMainThreadJobsRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.ExecuteMainThreadJobs");
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->ExecuteMainThreadJobs();
    }
};

// Sample only: lines are drawn by no subsystem yet, and the step keeps its place in the profile.
template <const char* SampleName>
struct ClearLinesRegistrator
{
    static void Forward() { profiling::CallbacksProfiler<&Forward> sample(SampleName); }
};
constexpr char kEarlyUpdateClearLines[] = "EarlyUpdate.ClearLines";
constexpr char kFixedUpdateClearLines[] = "FixedUpdate.ClearLines";

struct EarlyUpdateUpdatePreloadingRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.UpdatePreloading");
        ProfilerMarkerScope loading(s_LoadingUpdatePreloadingMarker);
        GetPreloadManager().UpdatePreloading();
    }
};

struct EarlyUpdateScriptRunDelayedStartupFrameRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.ScriptRunDelayedStartupFrame");
        RunDelayedCalls(DelayedCallManager::kCallAtStartupStep);
    }
};

struct FixedUpdateScriptRunBehaviourFixedUpdateRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("FixedUpdate.ScriptRunBehaviourFixedUpdate");
        if (IsWorldPlayingThisFrame())
            GetFixedBehaviourManager().Update();
    }
};

struct FixedUpdateScriptRunDelayedFixedFrameRateRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("FixedUpdate.ScriptRunDelayedFixedFrameRate");
        if (IsWorldPlayingThisFrame())
            RunDelayedCalls(DelayedCallManager::kCallInFixedStep);
    }
};

struct UpdateScriptRunBehaviourUpdateRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("Update.ScriptRunBehaviourUpdate");
        GetBehaviourManager().Update();
    }
};

struct UpdateScriptRunDelayedDynamicFrameRateRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("Update.ScriptRunDelayedDynamicFrameRate");
        RunDelayedCalls(DelayedCallManager::kCallInFrame);
    }
};

struct UpdateScriptRunDelayedTasksRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("Update.ScriptRunDelayedTasks");
        ScriptingExceptionPtr exception;
        Scripting::OxlenEngine::OxlenSynchronizationContextProxy::ExecuteTasks(&exception);
    }
};

struct PreLateUpdateScriptRunBehaviourLateUpdateRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PreLateUpdate.ScriptRunBehaviourLateUpdate");
        GetLateBehaviourManager().Update();
    }
};

struct PostLateUpdateScriptRunDelayedDynamicFrameRateRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.ScriptRunDelayedDynamicFrameRate");
        RunDelayedCalls(DelayedCallManager::kCallInFrame);
    }
};

struct PostLateUpdatePlayerUpdateCanvasesRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PlayerUpdateCanvases");
        CallHook(gPlayerLoopCallbacks.UIEvents.UpdateCanvasRectTransform);
        CallHook(gPlayerLoopCallbacks.UIEvents.AlignCanvasRectTransformWithCamera);
        CallHook(gPlayerLoopCallbacks.UIEvents.WillRenderCanvases);
    }
};

struct PostLateUpdatePlayerEmitCanvasGeometryRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PlayerEmitCanvasGeometry");
        CallHook(gPlayerLoopCallbacks.UIEvents.CanvasManagerEmitOffScreenGeometry);
        CallHook(gPlayerLoopCallbacks.UIEvents.CanvasmanagerEmitOnScreenGeometry);
    }
};

struct PostLateUpdatePlayerSendFramePostPresentRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PlayerSendFramePostPresent");
        if (NeedToPerformRendering())
            CallHook(gPlayerLoopCallbacks.FrameEvents.XRPostPresent);
    }
};

struct PostLateUpdateMemoryFrameMaintenanceRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.MemoryFrameMaintenance");
        if (MemoryManager* manager = GetMemoryManagerPtr())
            manager->FrameMaintenance(false);
    }
};

struct FrameEventsOnBeforeRenderCallbackRegistrator
{
    static void Forward()
    {
        ScriptingMethodPtr method = GetCoreScriptingClasses().applicationInvokeOnBeforeRender;
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        ScriptingExceptionPtr exception;
        invocation.Invoke<void>(&exception);
    }
};
} // namespace

// Slots left empty here belong to subsystems not built yet: the graphics device (GPU time stamps,
// device frame statistics, present-mode-1 counter flush, custom render textures, skinned meshes),
// the frame presentation (PresentBeforeUpdate, PlayerCleanupCachedData, PlayerSendFrameStarted,
// FinishFrameRendering, BatchModeUpdate, PlayerSendFrameComplete, PresentAfterDraw,
// TriggerEndOfFrameCallbacks), cameras and the render manager (motion vectors, renderer
// visibility, UpdateAllRenderers, ClearImmediateRenderers, UpdateResolution), the asynchronous
// upload, texture streaming and light probe proxy volume managers, the screen manager
// (ProcessMouseInWindow), input processing (UpdateInputManager, CheckTexFieldInput, InputEndFrame,
// ResetInputAxis, GUIClearEvents), the platform events and web messages of the host interface,
// and shader error handling.
void InitPlayerLoopCallbacks()
{
    PlayerLoopCallbacks& callbacks = gPlayerLoopCallbacks;
    callbacks.TimeUpdate.WaitForLastPresentationAndUpdateTime =
        &TimeUpdateWaitForLastPresentationAndUpdateTimeRegistrator::Forward;
    callbacks.Initialization.ProfilerStartFrame = &InitializationProfilerStartFrameRegistrator::Forward;
    callbacks.EarlyUpdate.PollPlayerConnection = &EarlyUpdatePollPlayerConnectionRegistrator::Forward;
    callbacks.EarlyUpdate.ExecuteMainThreadJobs = &EarlyUpdateExecuteMainThreadJobsRegistrator::Forward;
    callbacks.EarlyUpdate.ClearLines = &ClearLinesRegistrator<kEarlyUpdateClearLines>::Forward;
    callbacks.EarlyUpdate.UpdatePreloading = &EarlyUpdateUpdatePreloadingRegistrator::Forward;
    callbacks.EarlyUpdate.ScriptRunDelayedStartupFrame = &EarlyUpdateScriptRunDelayedStartupFrameRegistrator::Forward;
    callbacks.FixedUpdate.ClearLines = &ClearLinesRegistrator<kFixedUpdateClearLines>::Forward;
    callbacks.FixedUpdate.ScriptRunBehaviourFixedUpdate =
        &FixedUpdateScriptRunBehaviourFixedUpdateRegistrator::Forward;
    callbacks.FixedUpdate.ScriptRunDelayedFixedFrameRate =
        &FixedUpdateScriptRunDelayedFixedFrameRateRegistrator::Forward;
    callbacks.Update.ScriptRunBehaviourUpdate = &UpdateScriptRunBehaviourUpdateRegistrator::Forward;
    callbacks.Update.ScriptRunDelayedDynamicFrameRate = &UpdateScriptRunDelayedDynamicFrameRateRegistrator::Forward;
    callbacks.Update.ScriptRunDelayedTasks = &UpdateScriptRunDelayedTasksRegistrator::Forward;
    callbacks.PreLateUpdate.ScriptRunBehaviourLateUpdate =
        &PreLateUpdateScriptRunBehaviourLateUpdateRegistrator::Forward;
    callbacks.PostLateUpdate.ScriptRunDelayedDynamicFrameRate =
        &PostLateUpdateScriptRunDelayedDynamicFrameRateRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerUpdateCanvases = &PostLateUpdatePlayerUpdateCanvasesRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerEmitCanvasGeometry = &PostLateUpdatePlayerEmitCanvasGeometryRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerSendFramePostPresent =
        &PostLateUpdatePlayerSendFramePostPresentRegistrator::Forward;
    callbacks.PostLateUpdate.MemoryFrameMaintenance = &PostLateUpdateMemoryFrameMaintenanceRegistrator::Forward;
    callbacks.FrameEvents.OnBeforeRenderCallback = &FrameEventsOnBeforeRenderCallbackRegistrator::Forward;
}
