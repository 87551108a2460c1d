#include "Runtime/Camera/ScreenManager.h"

#include "Runtime/Misc/PlayerSettings.h"

namespace
{
ScreenManager* s_ScreenManager = nullptr;
} // namespace

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, RefreshRate refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreenMode = fullscreenMode;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::GetResolutions(dynamic_array<Resolution>& out)
{
    out.clear();
    out.push_back(GetCurrentResolution());
}

void ScreenManager::ReapplyRequestedResolution()
{
    RequestResolution(m_RequestedWidth > 0 ? m_RequestedWidth : GetWidth(),
                      m_RequestedHeight > 0 ? m_RequestedHeight : GetHeight(),
                      m_RequestedFullscreenMode >= 0 ? m_RequestedFullscreenMode : GetFullscreenMode(),
                      m_RequestedRefreshRate);
}

void ScreenManager::SetIsOrientationEnabled(uint32_t bits, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= bits;
    else
        m_EnabledOrientations &= ~bits;
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings* found = GetPlayerSettingsPtr();
    if (found == nullptr)
        return;
    const PlayerSettings& settings = *found;
    SetIsOrientationEnabled(kAutorotateToPortrait, settings.GetAutoRotationAllowed(0));
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, settings.GetAutoRotationAllowed(1));
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, settings.GetAutoRotationAllowed(2));
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, settings.GetAutoRotationAllowed(3));
}

void ScreenManager::RequestConcreteOrientationFromPlayerSettings(int32_t value)
{
    static constexpr ScreenOrientation kBySettingsValue[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight,
                                                             kLandscapeLeft};
    if (value >= 0 && value < 4)
        RequestOrientation(kBySettingsValue[value]);
}

ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    s_ScreenManager = manager;
}
