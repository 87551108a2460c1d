#include "Runtime/Misc/PlayerRender.h"

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
profiling::Marker s_PresentAndSyncMarker(profiling::kProfilerCategoryRender, "Graphics.PresentAndSync", 0);
profiling::Marker s_DevicePresentMarker(profiling::kProfilerCategoryRender, "Device.Present", 0);
profiling::Marker s_PlayerEndOfFrameMarker(profiling::kProfilerCategoryScripts, "PlayerEndOfFrame", 0);
profiling::Marker s_PlayerCleanupCachedDataMarker(profiling::kProfilerCategoryGui, "PlayerCleanupCachedData", 0);

// The host reports one display: the display list of the host interface is not built.
constexpr int kDisplayCount = 1;

void RenderOverlays(GfxDevice& device, int display)
{
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    PlayerRenderOxlenGUI(display);
    // The splash screen over display 0 belongs to the splash-screen renderer, which is not built.
    device.SetSRGBWrite(sRGBWrite);
}

void RenderDisplay(GfxDevice& device, int display)
{
    // Displays other than 0 render only for a camera or the UI that targets them; neither cameras
    // (the render manager) nor the UI system are built, so only display 0 renders.
    if (display != 0)
        return;
    // The screen manager's display set-up is not built; the device's target is.
    device.SetDisplayTarget(display);
    // RenderManager::RenderCameras(display): cameras are not built.
    PlayerRenderCanvasOverlays(display);
    PlayerRenderUIEPanelOverlays();
    // The screen manager's validity and stereoscopic rendering are not built: one eye.
    RenderOverlays(device, display);
}
} // namespace

void PlayerRender(bool presentNow)
{
    GfxDevice& device = GetGfxDevice();
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    // Gamma is the only colour space until the player settings carry the active one.
    device.SetSRGBWrite(false);
    // Off-screen cameras (RenderManager::RenderOffscreenCameras) and the frame debugger are not built.
    if (!device.IsInsideFrame())
        device.BeginFrame();

    for (int display = 0; display < kDisplayCount; ++display)
        RenderDisplay(device, display);

    device.EndGraphicsJobs(0);
    // The scriptable render pipeline's intermediate renderers are not built.
    SetHasFrameToPresent(true);
    if (presentNow)
    {
        device.EndFrame();
        PresentFrame();
    }
    device.SetDisplayTarget(0);
}

void PresentFrame()
{
    ProfilerMarkerScope sample(s_DevicePresentMarker);
    GfxDevice& device = GetGfxDevice();
    device.EndDynamicVBOFrame();
    // An XR swap chain that skips the present to the main screen returns here; the XR device layer
    // is not built.
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame(-1);
    // The GPU time sample (frame timing) and the load/store debugger are not built.
    SetHasFrameToPresent(false);
}

void PresentAndSync()
{
    if (IsBatchmode() || !NeedToPerformPresent())
    {
        GetGfxDevice().EndDynamicVBOFrame();
        return;
    }
    ProfilerMarkerScope sample(s_PresentAndSyncMarker);
    PresentFrame();
}

void PresentAfterDraw(int presentMode)
{
    if (presentMode == 1 || (presentMode == 0 && IsFirstFrame()))
        PresentAndSync();
    SetIsFirstFrame(false);
}

void PlayerSendFrameStarted()
{
    if (gPlayerLoopCallbacks.FrameEvents.XRBeginFrame != nullptr)
        gPlayerLoopCallbacks.FrameEvents.XRBeginFrame();
    if (gPlayerLoopCallbacks.FrameEvents.NewInputBeforeRenderUpdate != nullptr)
        gPlayerLoopCallbacks.FrameEvents.NewInputBeforeRenderUpdate();
    if (gPlayerLoopCallbacks.FrameEvents.OnBeforeRenderCallback != nullptr)
        gPlayerLoopCallbacks.FrameEvents.OnBeforeRenderCallback();
}

void PlayerSendFrameComplete()
{
    profiler_begin_instance_id(&s_PlayerEndOfFrameMarker, 0);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManager())
        delayedCalls->Update(DelayedCallManager::kCallAtEndOfFrame);
    if (gPlayerLoopCallbacks.FrameEvents.XREndFrame != nullptr)
        gPlayerLoopCallbacks.FrameEvents.XREndFrame();
    // A pending screenshot of the memory snapshot manager is taken here; memory snapshots are not
    // built.
    profiler_end(&s_PlayerEndOfFrameMarker);
}

void PlayerCleanupCachedData()
{
    ProfilerMarkerScope sample(s_PlayerCleanupCachedDataMarker);
    // The render buffer manager's pools (collected with age 15) are not built.
    if (gPlayerLoopCallbacks.CleanUp.TextRenderingGarbageCollect != nullptr)
        gPlayerLoopCallbacks.CleanUp.TextRenderingGarbageCollect();
}

void PlayerUpdateCanvases(bool standalone)
{
    PlayerLoopCallbacks::UpdateFunction update = standalone
                                                     ? gPlayerLoopCallbacks.UIEvents.StandAloneRenderUpdateCanvasRectTransform
                                                     : gPlayerLoopCallbacks.UIEvents.UpdateCanvasRectTransform;
    if (update != nullptr)
        update();
    if (gPlayerLoopCallbacks.UIEvents.AlignCanvasRectTransformWithCamera != nullptr)
        gPlayerLoopCallbacks.UIEvents.AlignCanvasRectTransformWithCamera();
    if (gPlayerLoopCallbacks.UIEvents.WillRenderCanvases != nullptr)
        gPlayerLoopCallbacks.UIEvents.WillRenderCanvases();
}

void PlayerEmitCanvasGeometry()
{
    if (gPlayerLoopCallbacks.UIEvents.CanvasManagerEmitOffScreenGeometry != nullptr)
        gPlayerLoopCallbacks.UIEvents.CanvasManagerEmitOffScreenGeometry();
    if (gPlayerLoopCallbacks.UIEvents.CanvasmanagerEmitOnScreenGeometry != nullptr)
        gPlayerLoopCallbacks.UIEvents.CanvasmanagerEmitOnScreenGeometry();
}

void PlayerEmitCanvasGeometryForCamera(Camera* camera)
{
    if (gPlayerLoopCallbacks.UIEvents.CanvasManagerEmitGeometryForCamera != nullptr)
        gPlayerLoopCallbacks.UIEvents.CanvasManagerEmitGeometryForCamera(camera);
}

void PlayerRenderCanvasOverlays(int display)
{
    if (gPlayerLoopCallbacks.UIEvents.CanvasManagerRenderOverlays != nullptr)
        gPlayerLoopCallbacks.UIEvents.CanvasManagerRenderOverlays(display);
}

void PlayerRenderUIEPanelOverlays()
{
    if (gPlayerLoopCallbacks.UIEvents.UIERenderOverlays != nullptr)
        gPlayerLoopCallbacks.UIEvents.UIERenderOverlays();
}

void PlayerRenderOxlenGUI(int display)
{
    if (gPlayerLoopCallbacks.UIEvents.IMGUIRenderOverlays != nullptr)
        gPlayerLoopCallbacks.UIEvents.IMGUIRenderOverlays(display);
}
