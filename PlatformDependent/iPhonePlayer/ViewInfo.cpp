#include "PlatformDependent/iPhonePlayer/ViewInfo.h"

#include <utility>

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"

ViewInfo g_ViewInfo;

namespace
{
bool IsPortrait(ScreenOrientation orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscape(ScreenOrientation orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// The host may report an orientation that does not fit the view's shape.
ScreenOrientation CorrectForShape(ScreenOrientation orientation, uint32_t width, uint32_t height)
{
    if (height < width && orientation == kPortrait)
        return kLandscapeLeft;
    if (height < width && orientation == kPortraitUpsideDown)
        return kLandscapeRight;
    if (width < height && orientation == kLandscapeLeft)
        return kPortraitUpsideDown;
    if (width < height && orientation == kLandscapeRight)
        return kPortrait;
    return orientation;
}

// A rectangle of the natural portrait frame in the frame of the orientation; W and H are the view's.
Rectf TurnCutout(float x, float y, float w, float h, ScreenOrientation orientation, float W, float H)
{
    switch (orientation)
    {
        case kPortraitUpsideDown:
            return Rectf(W - x - w, H - y - h, w, h);
        case kLandscapeLeft:
            return Rectf(W - y - h, x, h, w);
        case kLandscapeRight:
            return Rectf(y, H - x - w, h, w);
        default:
            return Rectf(x, y, w, h);
    }
}

int32_t RequestedOr(int32_t requested, uint32_t current)
{
    return requested > 0 ? requested : int32_t(current);
}
} // namespace

ScreenOrientation ViewInfo_RequestedScreenOrientation()
{
    return g_ViewInfo.hasOrientationRequest ? g_ViewInfo.requestedOrientation : g_ViewInfo.screenOrientation;
}

void TweakExtentsForOrientation(ScreenOrientation orientation)
{
    int32_t& width = g_ViewInfo.requestedWidth;
    int32_t& height = g_ViewInfo.requestedHeight;
    if (width <= 0 || height <= 0)
        return;
    if ((IsPortrait(orientation) && height < width) || (IsLandscape(orientation) && width < height))
        std::swap(width, height);
}

ScreenOrientation ViewInfo_OnViewResized(uint32_t width, uint32_t height, int32_t orientation)
{
    const uint32_t previousWidth = g_ViewInfo.viewWidth;
    const uint32_t previousHeight = g_ViewInfo.viewHeight;
    g_ViewInfo.viewWidth = width;
    g_ViewInfo.viewHeight = height;
    g_ViewInfo.screenOrientation = ScreenOrientation(orientation);
    if (orientation == kScreenOrientationUnknown)
        return kScreenOrientationUnknown;
    g_ViewInfo.screenOrientation = CorrectForShape(ScreenOrientation(orientation), width, height);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->resetResolutionOnWindowResize &&
        (width != previousWidth || height != previousHeight))
    {
        g_ViewInfo.requestedWidth = 0;
        g_ViewInfo.requestedHeight = 0;
    }
    TweakExtentsForOrientation(g_ViewInfo.screenOrientation);
    g_ViewInfo.renderingWidth = uint32_t(RequestedOr(g_ViewInfo.requestedWidth, width));
    g_ViewInfo.renderingHeight = uint32_t(RequestedOr(g_ViewInfo.requestedHeight, height));
    return g_ViewInfo.screenOrientation;
}

void ViewInfo_OnSafeAreaChanged(float x, float y, float width, float height)
{
    g_ViewInfo.safeArea = Rectf(x, y, width, height);
}

void ViewInfo_OnDisplayCutoutsChanged(const float* xs, const float* ys, const float* widths, const float* heights,
                                      int32_t count)
{
    ScreenManagerIPhone* manager = static_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
    if (manager == nullptr)
        return;
    if (count > 0 && (xs == nullptr || ys == nullptr || widths == nullptr || heights == nullptr))
    {
        ErrorStringMsg("OxlenReportDisplayCutouts: %d cutouts without their coordinates", int(count));
        return;
    }
    dynamic_array<Rectf> cutouts(kMemDefault);
    const float W = float(g_ViewInfo.viewWidth);
    const float H = float(g_ViewInfo.viewHeight);
    for (int32_t i = 0; i < count; ++i)
        cutouts.push_back(TurnCutout(xs[i], ys[i], widths[i], heights[i], g_ViewInfo.screenOrientation, W, H));
    manager->SetCutouts(std::move(cutouts));
}

void ViewInfo_OnBackbufferResized(uint32_t width, uint32_t height)
{
    // The render manager, which would hear of the new size, is not built yet.
    g_ViewInfo.renderingWidth = width;
    g_ViewInfo.renderingHeight = height;
}

int OxlenReportResizeView(unsigned width, unsigned height, int orientation)
{
    return ViewInfo_OnViewResized(width, height, orientation);
}

void OxlenReportSafeAreaChange(float x, float y, float width, float height)
{
    ViewInfo_OnSafeAreaChanged(x, y, width, height);
}

void OxlenReportDisplayCutouts(const float* xs, const float* ys, const float* widths, const float* heights, int count)
{
    ViewInfo_OnDisplayCutoutsChanged(xs, ys, widths, heights, count);
}

void OxlenReportBackbufferChange(unsigned width, unsigned height)
{
    ViewInfo_OnBackbufferResized(width, height);
}

int OxlenRequestedScreenOrientation()
{
    return ViewInfo_RequestedScreenOrientation();
}

void OxlenGetRenderingResolution(int* width, int* height)
{
    if (width != nullptr)
        *width = RequestedOr(g_ViewInfo.requestedWidth, g_ViewInfo.renderingWidth);
    if (height != nullptr)
        *height = RequestedOr(g_ViewInfo.requestedHeight, g_ViewInfo.renderingHeight);
}

void OxlenGetSystemResolution(int* width, int* height)
{
    if (width != nullptr)
        *width = int(g_ViewInfo.viewWidth);
    if (height != nullptr)
        *height = int(g_ViewInfo.viewHeight);
}

int OxlenHasOrientationRequest()
{
    return g_ViewInfo.hasOrientationRequest ? 1 : 0;
}

int OxlenShouldAutorotate()
{
    return g_ViewInfo.shouldAutorotate ? 1 : 0;
}

int OxlenAutorotationStatusChanged()
{
    return g_ViewInfo.autorotationStatusChanged ? 1 : 0;
}

int OxlenShouldChangeAllowedOrientations()
{
    return g_ViewInfo.shouldChangeAllowedOrientations ? 1 : 0;
}

void OxlenOrientationRequestWasCommitted()
{
    g_ViewInfo.autorotationStatusChanged = false;
    g_ViewInfo.shouldChangeAllowedOrientations = false;
    g_ViewInfo.hasOrientationRequest = false;
    g_ViewInfo.requestedOrientation = kScreenOrientationUnknown;
}

int OxlenIsOrientationEnabled(int orientation)
{
    const ScreenManager* manager = GetScreenManagerPtr();
    if (manager == nullptr)
        return 1;
    // Orientations outside 1 to 4 have no bit.
    if (orientation < kPortrait || orientation > kLandscapeRight)
        return 0;
    return (manager->GetEnabledOrientations() >> (orientation - 1)) & 1u;
}
