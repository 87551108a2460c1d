#include "Runtime/Misc/PlayerLoopNativeSteps.h"

#include "PlatformDependent/iPhonePlayer/DeferredPlatformEvents.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerRender.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
// The development connections the loop polls: the player connection among them.
constexpr uint32_t kPlayerLoopConnectionsPollMask = 14;

profiling::Marker s_PlayerLoopMarker(profiling::kProfilerCategoryPlayerLoop, "PlayerLoop", 0);
profiling::Marker s_LoadingUpdatePreloadingMarker(profiling::kProfilerCategoryPlayerLoop, "Loading.UpdatePreloading",
                                                  0);
profiling::Marker s_CleanupUnusedCachedDataMarker(profiling::kProfilerCategoryPlayerLoop, "Cleanup Unused Cached Data",
                                                  0);
// Whether this step began the "PlayerLoop" sample it ends at the next frame.
bool s_PlayerLoopSampleOpen = false;

void RunDelayedCalls(int modeMask)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(modeMask);
}

// The device's present mode; -1 without a device, which presents nothing.
int PresentMode()
{
    GfxDevice* device = GetGfxDevicePtr();
    return device != nullptr ? device->GetPresentMode() : -1;
}

bool PresentsThisFrame()
{
    return !IsBatchmode() && NeedToPerformRendering() && NeedToPerformPresent();
}

struct TimeUpdateWaitForLastPresentationAndUpdateTimeRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward, profiling::kProfilerCategoryVSync> sample(
            "TimeUpdate.WaitForLastPresentationAndUpdateTime");
        TimeManager* time = GetTimeManagerPtr();
        if (time == nullptr)
            return;
        time->Sync(TimeManager::kSyncTimeUpdate);
        GfxDevice* device = GetGfxDevicePtr();
        const double timeStamp = device != nullptr && PresentsThisFrame()
                                     ? device->WaitForLastPresentationAndGetTimestamp()
                                     : GetTimeSinceStartup();
        // The device's frame-timing manager comes with a real device.
        time->Update(timeStamp);
    }
};

struct InitializationProfilerStartFrameRegistrator
{
    // No sample of its own: it ends the frame's "PlayerLoop" sample and begins the next one.
    static void Forward()
    {
        // Mode 0 presents at the start of the next frame: its counters flush here.
        if (PresentMode() == 0)
            profiler_flush_counters();
        if (s_PlayerLoopSampleOpen)
            profiler_end(&s_PlayerLoopMarker);
        profiler_start_new_frame();
        profiler_begin(&s_PlayerLoopMarker);
        s_PlayerLoopSampleOpen = true;
        if (GfxDevice* device = GetGfxDevicePtr())
            device->BeginFrameStats();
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

struct EarlyUpdateDeliverIosPlatformEventsRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.DeliverIosPlatformEvents");
        iphone::DeliverPlatformEvents();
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
        PlayerUpdateCanvases(false);
    }
};

struct PostLateUpdatePlayerEmitCanvasGeometryRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PlayerEmitCanvasGeometry");
        PlayerEmitCanvasGeometry();
    }
};

struct PostLateUpdatePlayerSendFramePostPresentRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PlayerSendFramePostPresent");
        if (NeedToPerformRendering() && gPlayerLoopCallbacks.FrameEvents.XRPostPresent != nullptr)
            gPlayerLoopCallbacks.FrameEvents.XRPostPresent();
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

struct EarlyUpdatePresentBeforeUpdateRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.PresentBeforeUpdate");
        if (PresentMode() == 0 && HasFrameToPresent())
            PresentAndSync();
    }
};

struct EarlyUpdatePlayerCleanupCachedDataRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.PlayerCleanupCachedData");
        ProfilerMarkerScope cleanup(s_CleanupUnusedCachedDataMarker);
        PlayerCleanupCachedData();
    }
};

struct PostLateUpdatePlayerSendFrameStartedRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PlayerSendFrameStarted");
        PlayerSendFrameStarted();
    }
};

struct PostLateUpdateFinishFrameRenderingRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.FinishFrameRendering");
        if (PresentsThisFrame())
            PlayerRender(false);
    }
};

struct PostLateUpdatePlayerSendFrameCompleteRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PlayerSendFrameComplete");
        if (NeedToPerformRendering())
            PlayerSendFrameComplete();
    }
};

struct PostLateUpdatePresentAfterDrawRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.PresentAfterDraw");
        GfxDevice* device = GetGfxDevicePtr();
        if (!NeedToPerformRendering() || device == nullptr)
            return;
        const int mode = device->GetPresentMode();
        if (!IsBatchmode() && NeedToPerformPresent() && device->IsInsideFrame())
            device->EndFrame();
        PresentAfterDraw(mode);
    }
};

struct PostLateUpdateTriggerEndOfFrameCallbacksRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.TriggerEndOfFrameCallbacks");
        EndOfFrameCallbacks::DequeAll();
    }
};

struct PostLateUpdateProfilerSynchronizeStatsRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.ProfilerSynchronizeStats");
        if (GfxDevice* device = GetGfxDevicePtr())
        {
            device->EndFrameStats();
            device->SynchronizeStats();
        }
    }
};

struct PostLateUpdateProfilerEndFrameRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.ProfilerEndFrame");
        // Mode 1 presents within the frame: its counters flush at its end.
        if (PresentMode() == 1)
            profiler_flush_counters();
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

// Slots left empty here belong to subsystems not built yet: the graphics device's GPU time stamps,
// custom render textures and skinned meshes; cameras and the render manager (motion vectors,
// renderer visibility, UpdateAllRenderers, BatchModeUpdate, ClearImmediateRenderers,
// UpdateResolution); the asynchronous upload, texture streaming and light probe proxy volume
// managers; the screen manager (ProcessMouseInWindow); input processing (UpdateInputManager,
// CheckTexFieldInput, InputEndFrame, ResetInputAxis, GUIClearEvents); the web messages of the host
// interface; shader error handling.
void InitPlayerLoopCallbacks()
{
    PlayerLoopCallbacks& callbacks = gPlayerLoopCallbacks;
    callbacks.TimeUpdate.WaitForLastPresentationAndUpdateTime =
        &TimeUpdateWaitForLastPresentationAndUpdateTimeRegistrator::Forward;
    callbacks.Initialization.ProfilerStartFrame = &InitializationProfilerStartFrameRegistrator::Forward;
    callbacks.EarlyUpdate.PollPlayerConnection = &EarlyUpdatePollPlayerConnectionRegistrator::Forward;
    callbacks.EarlyUpdate.ExecuteMainThreadJobs = &EarlyUpdateExecuteMainThreadJobsRegistrator::Forward;
    callbacks.EarlyUpdate.ClearLines = &ClearLinesRegistrator<kEarlyUpdateClearLines>::Forward;
    callbacks.EarlyUpdate.PresentBeforeUpdate = &EarlyUpdatePresentBeforeUpdateRegistrator::Forward;
    callbacks.EarlyUpdate.UpdatePreloading = &EarlyUpdateUpdatePreloadingRegistrator::Forward;
    callbacks.EarlyUpdate.PlayerCleanupCachedData = &EarlyUpdatePlayerCleanupCachedDataRegistrator::Forward;
    callbacks.EarlyUpdate.ScriptRunDelayedStartupFrame = &EarlyUpdateScriptRunDelayedStartupFrameRegistrator::Forward;
    callbacks.EarlyUpdate.DeliverIosPlatformEvents = &EarlyUpdateDeliverIosPlatformEventsRegistrator::Forward;
    callbacks.FixedUpdate.ClearLines = &ClearLinesRegistrator<kFixedUpdateClearLines>::Forward;
    callbacks.FixedUpdate.ScriptRunBehaviourFixedUpdate = &FixedUpdateScriptRunBehaviourFixedUpdateRegistrator::Forward;
    callbacks.FixedUpdate.ScriptRunDelayedFixedFrameRate =
        &FixedUpdateScriptRunDelayedFixedFrameRateRegistrator::Forward;
    callbacks.Update.ScriptRunBehaviourUpdate = &UpdateScriptRunBehaviourUpdateRegistrator::Forward;
    callbacks.Update.ScriptRunDelayedDynamicFrameRate = &UpdateScriptRunDelayedDynamicFrameRateRegistrator::Forward;
    callbacks.Update.ScriptRunDelayedTasks = &UpdateScriptRunDelayedTasksRegistrator::Forward;
    callbacks.PreLateUpdate.ScriptRunBehaviourLateUpdate =
        &PreLateUpdateScriptRunBehaviourLateUpdateRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerSendFrameStarted = &PostLateUpdatePlayerSendFrameStartedRegistrator::Forward;
    callbacks.PostLateUpdate.ScriptRunDelayedDynamicFrameRate =
        &PostLateUpdateScriptRunDelayedDynamicFrameRateRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerUpdateCanvases = &PostLateUpdatePlayerUpdateCanvasesRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerEmitCanvasGeometry = &PostLateUpdatePlayerEmitCanvasGeometryRegistrator::Forward;
    callbacks.PostLateUpdate.FinishFrameRendering = &PostLateUpdateFinishFrameRenderingRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerSendFrameComplete = &PostLateUpdatePlayerSendFrameCompleteRegistrator::Forward;
    callbacks.PostLateUpdate.PresentAfterDraw = &PostLateUpdatePresentAfterDrawRegistrator::Forward;
    callbacks.PostLateUpdate.PlayerSendFramePostPresent = &PostLateUpdatePlayerSendFramePostPresentRegistrator::Forward;
    callbacks.PostLateUpdate.TriggerEndOfFrameCallbacks = &PostLateUpdateTriggerEndOfFrameCallbacksRegistrator::Forward;
    callbacks.PostLateUpdate.ProfilerSynchronizeStats = &PostLateUpdateProfilerSynchronizeStatsRegistrator::Forward;
    callbacks.PostLateUpdate.MemoryFrameMaintenance = &PostLateUpdateMemoryFrameMaintenanceRegistrator::Forward;
    callbacks.PostLateUpdate.ProfilerEndFrame = &PostLateUpdateProfilerEndFrameRegistrator::Forward;
    callbacks.FrameEvents.OnBeforeRenderCallback = &FrameEventsOnBeforeRenderCallbackRegistrator::Forward;
}
