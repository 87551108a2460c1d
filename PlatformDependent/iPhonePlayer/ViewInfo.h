#pragma once
// ViewInfo: the one record of the host view, written by the host's reports (view size and
// orientation, safe area, back buffer) and by the engine's resolution and orientation requests,
// and read by the host's polls. Main thread only, without a lock; it outlives the screen manager.
#include <cstdint>

#include "Runtime/Camera/ScreenManager.h"

struct ViewInfo
{
    // The host view in pixels, as last reported.
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    // The back buffer the engine renders into.
    uint32_t renderingWidth = 0;
    uint32_t renderingHeight = 0;
    // In view pixels, as last reported.
    Rectf safeArea;
    // The current interface orientation, corrected against the view's shape.
    ScreenOrientation screenOrientation = kScreenOrientationUnknown;
    // 0 or less: none asked for.
    int32_t requestedWidth = -1;
    int32_t requestedHeight = -1;
    // The last request the device supports.
    ScreenOrientation requestedOrientation = kScreenOrientationUnknown;
    bool hasOrientationRequest = false;
    // The request in force is AutoRotation.
    bool shouldAutorotate = false;
    // A request switched between AutoRotation and a fixed orientation.
    bool autorotationStatusChanged = false;
    bool shouldChangeAllowedOrientations = false;
};

extern ViewInfo g_ViewInfo;

// The request while one waits for the host, else the current orientation.
ScreenOrientation ViewInfo_RequestedScreenOrientation();
// A requested size follows the shape of the orientation it will be shown in: swapped when a
// portrait orientation gets a wide request or a landscape one a tall request.
void TweakExtentsForOrientation(ScreenOrientation orientation);

// The host's report after any change of view size or interface orientation: answers the corrected
// orientation, or 0 for an unknown one, which leaves the rendering size as it was.
ScreenOrientation ViewInfo_OnViewResized(uint32_t width, uint32_t height, int32_t orientation);
void ViewInfo_OnSafeAreaChanged(float x, float y, float width, float height);
// Rectangles of the device's natural portrait frame, turned into the current orientation's frame;
// the new list replaces the screen manager's whole. Lost while no screen manager exists.
void ViewInfo_OnDisplayCutoutsChanged(const float* xs, const float* ys, const float* widths, const float* heights,
                                      int32_t count);
void ViewInfo_OnBackbufferResized(uint32_t width, uint32_t height);

// The host's way in.
extern "C"
{
int OxlenReportResizeView(unsigned width, unsigned height, int orientation);
void OxlenReportSafeAreaChange(float x, float y, float width, float height);
void OxlenReportDisplayCutouts(const float* xs, const float* ys, const float* widths, const float* heights, int count);
void OxlenReportBackbufferChange(unsigned width, unsigned height);
int OxlenRequestedScreenOrientation();
// The requested size where one is asked for, else the back buffer's.
void OxlenGetRenderingResolution(int* width, int* height);
void OxlenGetSystemResolution(int* width, int* height);
int OxlenHasOrientationRequest();
int OxlenShouldAutorotate();
int OxlenAutorotationStatusChanged();
int OxlenShouldChangeAllowedOrientations();
// Clears the pending request and its flags.
void OxlenOrientationRequestWasCommitted();
// 1 while no screen manager exists.
int OxlenIsOrientationEnabled(int orientation);
}
