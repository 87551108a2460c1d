#pragma once
// The start-up splash screen as the game's author set it up: whether it shows, the engine's logo and
// the user logos shown in turn, the background colour and images per orientation, the animation and
// drawing modes and the overlay opacity. A member of PlayerSettings, whose Transfer writes these
// fields inline among its own; the splash drawing and the start sequence read it. Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/DynamicArray.h"

class PlayerSettings;
class Sprite;
class Texture2D;

// The background colour after Reset: (31, 31, 32, 255) / 255.
inline constexpr ColorRGBAf kDefaultSplashBackgroundColor(31.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);
// The default background colour of data of version 12 and older, (34, 44, 54, 255) / 255: a tolerant
// read of such data gives today's default instead.
inline constexpr ColorRGBAf kEbonyClayBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);

struct SplashScreenLogo
{
    PPtr<Sprite> logo;
    float duration = 0.0f;

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    // "logo" (PPtr<Sprite>), "duration" (float).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class PlayerSettingsSplashScreen
{
public:
    explicit PlayerSettingsSplashScreen(PlayerSettings* owner);
    PlayerSettingsSplashScreen(const PlayerSettingsSplashScreen&) = delete;
    PlayerSettingsSplashScreen& operator=(const PlayerSettingsSplashScreen&) = delete;

    // Every default but the engine logo, which stays; the logo list's storage is released.
    void Reset();
    // Nothing to correct.
    void CheckConsistency() {}

    // In stored order: "m_SplashScreenBackgroundColor", the two show flags (aligned), the overlay
    // opacity, animation, logo style and draw mode (aligned), the two zooms and two aspects, the two
    // UV rectangles, "m_SplashScreenLogos" (aligned), the two backgrounds, "m_OxlenSplashLogo",
    // "m_VirtualRealitySplashScreen". No version of its own: a tolerant read asks the owner's.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PlayerSettings* GetOwner() const { return m_Owner; }
    bool GetShowOxlenSplashScreen() const { return m_ShowOxlenSplashScreen; }
    bool GetShowOxlenSplashLogo() const { return m_ShowOxlenSplashLogo; }
    // A negative stored opacity reads 0.
    float GetSplashScreenOverlayOpacity() const;
    float GetSplashScreenBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetSplashScreenBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    const Rectf& GetSplashScreenBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetSplashScreenBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    PPtr<Texture2D> GetSplashScreenBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape; }
    PPtr<Texture2D> GetSplashScreenBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait; }
    PPtr<Sprite> GetOxlenSplashLogo() const { return m_OxlenSplashLogo; }
    // A null sprite is never the engine logo, not even while none is set.
    bool IsOxlenLogo(PPtr<Sprite> sprite) const;

private:
    PlayerSettings* m_Owner;

public:
    bool m_ShowOxlenSplashScreen = true;
    bool m_ShowOxlenSplashLogo = true;
    int32_t m_SplashScreenLogoStyle = 1;
    int32_t m_SplashScreenAnimation = 1;
    int32_t m_SplashScreenDrawMode = 0;
    float m_SplashScreenBackgroundAnimationZoom = 1.0f;
    float m_SplashScreenLogoAnimationZoom = 1.0f;
    float m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    float m_SplashScreenBackgroundPortraitAspect = 1.0f;
    float m_SplashScreenOverlayOpacity = 1.0f;
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;
    PPtr<Texture2D> m_SplashScreenBackgroundLandscape;
    PPtr<Texture2D> m_SplashScreenBackgroundPortrait;
    ColorRGBAf m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    PPtr<Texture2D> m_VirtualRealitySplashScreen;
    PPtr<Sprite> m_OxlenSplashLogo;
};
