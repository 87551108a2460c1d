#pragma once
// The iOS screen manager: sizes, orientation, safe area and cutouts come from the host's reports
// (ViewInfo.h), and resolution and orientation requests wait in ViewInfo for the host to apply
// them. It adds the display cutouts, already turned to the current orientation. Main thread.
#include "Runtime/Camera/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();

    // The base stores the request; the requested extents then follow the effective orientation.
    void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, RefreshRate refreshRate) override;
    // The host picks requested sizes up through OxlenGetRenderingResolution.
    bool SetResolutionImmediate(int32_t, int32_t, int32_t, RefreshRate) override { return true; }
    // Display 0 is the main screen; another one becomes the render target on a Metal device.
    void SetupDisplay(int32_t index) override;
    Resolution GetSystemResolution() const override;
    Resolution GetCurrentResolution() const override;
    float GetBrightness() const override;
    void SetBrightness(float brightness) override;
    // -2 while the system idle timer runs, -1 while it is disabled.
    int32_t GetScreenTimeout() const override;
    // -1 disables the idle timer; any other value enables it.
    void SetScreenTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    // In rendering pixels; the whole screen before the host's first view report.
    Rectf GetSafeArea() const override;
    // In rendering pixels, each component cut toward zero; none before the first view report.
    void GetCutouts(dynamic_array<Rectf>& out) const override;
    float GetDPI() const override;
    void RequestOrientation(ScreenOrientation orientation) override;
    ScreenOrientation GetScreenOrientation() const override;
    // The host owns the orientation: prints a warning and changes nothing.
    void SetScreenOrientation(ScreenOrientation orientation) override;
    // The base sets or clears the bits; the host then hears that the allowed set changed.
    void SetIsOrientationEnabled(uint32_t bits, bool enabled) override;

    // Once at start-up, after EnableOrientationsFromPlayerSettings: the settings' default
    // orientation becomes the first request; an auto-rotation start is not reported as a change.
    void ProcessOrientationsOnStartup();

    void SetCutouts(dynamic_array<Rectf>&& cutouts) { m_Cutouts = std::move(cutouts); }

private:
    dynamic_array<Rectf> m_Cutouts;
};
