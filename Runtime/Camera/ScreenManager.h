#pragma once
// ScreenManager: the engine's screen interface, which scripts and engine systems ask about sizes,
// orientation, safe area and cutouts and through which they request a resolution or an
// orientation. The platform's screen manager derives from it; one exists, created by
// InitScreenManager. The base keeps the requested resolution, the current and the requested
// orientation and the mask of orientations the screen may rotate to. Main thread.
#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/DynamicArray.h"

enum ScreenOrientation : int32_t
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bit (n - 1) stands for screen orientation n.
enum EnabledOrientation : uint32_t
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

struct RefreshRate
{
    uint32_t numerator = 0;
    uint32_t denominator = 0;
};

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    RefreshRate refreshRate;
};

class ScreenManager
{
public:
    ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;
    virtual ~ScreenManager() = default;

    // Stores the pending request; nothing else.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, RefreshRate refreshRate);
    virtual void SetRequestedResolution() {}
    virtual void UpdateResolutionAfterPresent() {}
    virtual void SetIsFullscreenImmediate(bool) {}
    virtual bool SetResolutionImmediate(int32_t, int32_t, int32_t, RefreshRate) { return false; }
    virtual void SetupDisplay(int32_t) {}
    // The resolutions the screen offers: the current one.
    virtual void GetResolutions(dynamic_array<Resolution>& out);
    virtual Resolution GetSystemResolution() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), {}}; }
    virtual float GetBrightness() const { return 1.0f; }
    virtual void SetBrightness(float) {}
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual void RestoreCursorLock() {}
    virtual bool IsExplicitCommitCursorLockRequired() const { return false; }
    virtual bool GetAllowLayeredRendering() const { return false; }
    virtual void SetAllowLayeredRendering(bool) {}
    virtual int32_t GetScreenTimeout() const { return 0; }
    virtual void SetScreenTimeout(int32_t) {}
    virtual bool GetCursorInsideWindow() const { return true; }
    virtual void SetCursorInsideWindow(bool) {}
    virtual int32_t GetWidth() const { return 0; }
    virtual int32_t GetHeight() const { return 0; }
    virtual Rectf GetSafeArea() const { return Rectf(0.0f, 0.0f, float(GetWidth()), float(GetHeight())); }
    virtual void GetCutouts(dynamic_array<Rectf>& out) const { out.clear(); }
    // Requests again the last requested resolution; a size or mode never requested is the current one.
    virtual void ReapplyRequestedResolution();
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return true; }
    virtual int32_t GetFullscreenMode() const { return m_CurrentFullscreenMode; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool IsMultiDisplayEnabled() const { return false; }
    virtual bool IsValidForRender() const { return true; }
    virtual void UpdateHDRDisplaySupport() {}
    virtual void RequestOrientation(ScreenOrientation orientation) { m_RequestedOrientation = orientation; }
    virtual ScreenOrientation GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = orientation; }
    // Sets the EnabledOrientation bits when enabled, clears them otherwise.
    virtual void SetIsOrientationEnabled(uint32_t bits, bool enabled);
    virtual void PopulateHDROutputSettings() {}
    virtual void RequestHDRModeChange(bool) {}
    virtual void SetLockCursorInternal(int32_t) {}

    // From the player settings' four auto-rotation permissions, through SetIsOrientationEnabled.
    void EnableOrientationsFromPlayerSettings();
    // Settings value 0 portrait, 1 upside down, 2 landscape right, 3 landscape left, through
    // RequestOrientation; any other value does nothing.
    void RequestConcreteOrientationFromPlayerSettings(int32_t value);

    uint32_t GetEnabledOrientations() const { return m_EnabledOrientations; }
    bool IsOrientationEnabled(EnabledOrientation orientation) const
    {
        return (m_EnabledOrientations & orientation) != 0;
    }
    ScreenOrientation GetRequestedOrientation() const { return m_RequestedOrientation; }
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    int32_t GetRequestedFullscreenMode() const { return m_RequestedFullscreenMode; }
    RefreshRate GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

protected:
    // -1 (or a zero rate) while none was requested.
    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullscreenMode = -1;
    RefreshRate m_RequestedRefreshRate;
    // Full-screen window.
    int32_t m_CurrentFullscreenMode = 1;
    ScreenOrientation m_ScreenOrientation = kPortrait;
    ScreenOrientation m_RequestedOrientation = kScreenOrientationUnknown;
    uint32_t m_EnabledOrientations = 0;
};

ScreenManager& GetScreenManager();
// Null before the screen manager exists.
ScreenManager* GetScreenManagerPtr();
// The platform's creation routine and its clean-up (ScreenManagerIPhone.cpp).
void InitScreenManager();
void ReleaseScreenManager();
// For the platform's creation routine: the manager becomes the global one (null: none).
void SetScreenManager(ScreenManager* manager);
