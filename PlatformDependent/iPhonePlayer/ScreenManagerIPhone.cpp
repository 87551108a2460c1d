#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <cmath>

#include "PlatformDependent/iPhonePlayer/DeviceServices.h"
#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// The settings' numbering of the start-up orientation: 4 is auto-rotation.
constexpr int32_t kSettingsAutoRotation = 4;

RefreshRate MainScreenRefreshRate()
{
    return RefreshRate{uint32_t(OxlenMainScreenRefreshRate()), 1};
}

// Rendering pixels per view pixel; false before the host's first view report, whose size of 0
// would make every scale infinite.
bool ViewToRenderingScale(const ScreenManager& manager, float& sx, float& sy)
{
    if (g_ViewInfo.viewWidth == 0 || g_ViewInfo.viewHeight == 0)
        return false;
    sx = float(manager.GetWidth()) / float(g_ViewInfo.viewWidth);
    sy = float(manager.GetHeight()) / float(g_ViewInfo.viewHeight);
    return true;
}
} // namespace

ScreenManagerIPhone::ScreenManagerIPhone() : m_Cutouts(kMemDefault) {}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode,
                                            RefreshRate refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreenMode, refreshRate);
    g_ViewInfo.requestedWidth = width;
    g_ViewInfo.requestedHeight = height;
    TweakExtentsForOrientation(ViewInfo_RequestedScreenOrientation());
}

void ScreenManagerIPhone::SetupDisplay(int32_t index)
{
    if (index == 0)
        return;
    const GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || device->GetRenderer() != kGfxRendererMetal)
        return;
    if (const DisplayDevice* display = OxlenDisplayManager_GetDisplayDeviceAt(index))
        OxlenActivateScreenForRendering(display->handle);
}

Resolution ScreenManagerIPhone::GetSystemResolution() const
{
    return Resolution{int32_t(g_ViewInfo.viewWidth), int32_t(g_ViewInfo.viewHeight), MainScreenRefreshRate()};
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{int32_t(g_ViewInfo.renderingWidth), int32_t(g_ViewInfo.renderingHeight),
                      MainScreenRefreshRate()};
}

float ScreenManagerIPhone::GetBrightness() const
{
    return OxlenGetBrightness();
}

void ScreenManagerIPhone::SetBrightness(float brightness)
{
    OxlenSetBrightness(brightness);
}

int32_t ScreenManagerIPhone::GetScreenTimeout() const
{
    return IsIdleTimerEnabled() ? -2 : -1;
}

void ScreenManagerIPhone::SetScreenTimeout(int32_t timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return int32_t(g_ViewInfo.renderingWidth);
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return int32_t(g_ViewInfo.renderingHeight);
}

Rectf ScreenManagerIPhone::GetSafeArea() const
{
    float sx = 0.0f, sy = 0.0f;
    if (!ViewToRenderingScale(*this, sx, sy))
        return Rectf(0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
    const Rectf& area = g_ViewInfo.safeArea;
    return Rectf(std::round(area.x * sx), std::round(area.y * sy), std::round(area.width * sx),
                 std::round(area.height * sy));
}

void ScreenManagerIPhone::GetCutouts(dynamic_array<Rectf>& out) const
{
    out.clear();
    float sx = 0.0f, sy = 0.0f;
    if (!ViewToRenderingScale(*this, sx, sy))
        return;
    for (const Rectf& cutout : m_Cutouts)
        out.push_back(Rectf(std::trunc(cutout.x * sx), std::trunc(cutout.y * sy), std::trunc(cutout.width * sx),
                            std::trunc(cutout.height * sy)));
}

float ScreenManagerIPhone::GetDPI() const
{
    return OxlenDeviceDPI();
}

void ScreenManagerIPhone::RequestOrientation(ScreenOrientation orientation)
{
    ScreenManager::RequestOrientation(orientation);
    if (orientation == kPortraitUpsideDown && OxlenDeviceSupportsUpsideDown() == 0)
    {
        printf_console("This device does not support UpsideDown orientation, so we use Portrait instead.\n");
        orientation = kPortrait;
    }
    const bool autoRotation = orientation == kAutoRotation;
    if (autoRotation != g_ViewInfo.shouldAutorotate)
        g_ViewInfo.autorotationStatusChanged = true;
    const uint32_t supported = uint32_t(OxlenDeviceSupportedOrientations());
    if (autoRotation || (orientation >= 0 && orientation < 32 && ((supported >> orientation) & 1u) != 0))
    {
        g_ViewInfo.requestedOrientation = orientation;
        g_ViewInfo.shouldAutorotate = autoRotation;
        g_ViewInfo.hasOrientationRequest = true;
        TweakExtentsForOrientation(orientation);
        return;
    }
    TweakExtentsForOrientation(ViewInfo_RequestedScreenOrientation());
}

ScreenOrientation ScreenManagerIPhone::GetScreenOrientation() const
{
    return g_ViewInfo.screenOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(ScreenOrientation)
{
    printf_console("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetIsOrientationEnabled(uint32_t bits, bool enabled)
{
    ScreenManager::SetIsOrientationEnabled(bits, enabled);
    g_ViewInfo.shouldChangeAllowedOrientations = true;
}

void ScreenManagerIPhone::ProcessOrientationsOnStartup()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    if (settings->defaultScreenOrientation == kSettingsAutoRotation)
    {
        RequestOrientation(kAutoRotation);
        g_ViewInfo.autorotationStatusChanged = false;
        return;
    }
    RequestConcreteOrientationFromPlayerSettings(settings->defaultScreenOrientation);
}

void InitScreenManager()
{
    if (GetScreenManagerPtr() == nullptr)
        SetScreenManager(OXLEN_NEW(ScreenManagerIPhone, kMemDefault)());
}

void ReleaseScreenManager()
{
    ScreenManager* manager = GetScreenManagerPtr();
    SetScreenManager(nullptr);
    OXLEN_DELETE(manager, kMemDefault);
}
