#include "Runtime/Misc/PlayerSettingsSplashScreen.h"

#include <type_traits>

#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"

template <class TransferFunction>
void SplashScreenLogo::Transfer(TransferFunction& transfer)
{
    // The sprite class is not part of this runtime: the reference is named after it all the same.
    transfer.TransferWithTypeString(logo, "logo", "PPtr<Sprite>");
    transfer.Transfer(duration, "duration");
    transfer.Align();
}

PlayerSettingsSplashScreen::PlayerSettingsSplashScreen(PlayerSettings* owner)
    : m_Owner(owner), m_SplashScreenLogos(kMemDynamicArray)
{
}

void PlayerSettingsSplashScreen::Reset()
{
    m_ShowOxlenSplashScreen = true;
    m_ShowOxlenSplashLogo = true;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenAnimation = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenLogos.clear_dealloc();
    m_SplashScreenBackgroundLandscape = PPtr<Texture2D>();
    m_SplashScreenBackgroundPortrait = PPtr<Texture2D>();
    m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    m_VirtualRealitySplashScreen = PPtr<Texture2D>();
}

template <class TransferFunction>
void PlayerSettingsSplashScreen::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(12) && m_SplashScreenBackgroundColor == kEbonyClayBackgroundColor)
            m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    }
    transfer.Transfer(m_ShowOxlenSplashScreen, "m_ShowOxlenSplashScreen");
    transfer.Transfer(m_ShowOxlenSplashLogo, "m_ShowOxlenSplashLogo");
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Align();
    // The sprite class is not part of this runtime: the references are named as the data names them.
    transfer.TransferWithTypeString(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape",
                                    "PPtr<Texture2D>");
    transfer.TransferWithTypeString(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait",
                                    "PPtr<Texture2D>");
    transfer.TransferWithTypeString(m_OxlenSplashLogo, "m_OxlenSplashLogo", "PPtr<Sprite>");
    transfer.TransferWithTypeString(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen", "PPtr<Texture2D>");
}

// The owner's Transfer runs the record's for each visitor.
template void PlayerSettingsSplashScreen::Transfer(StreamedBinaryWrite&);
template void PlayerSettingsSplashScreen::Transfer(StreamedBinaryRead&);
template void PlayerSettingsSplashScreen::Transfer(RemapPPtrTransfer&);
template void PlayerSettingsSplashScreen::Transfer(GenerateTypeTreeTransfer&);
template void PlayerSettingsSplashScreen::Transfer(SafeBinaryRead&);
template void PlayerSettingsSplashScreen::Transfer(JSONWrite&);
template void PlayerSettingsSplashScreen::Transfer(JSONRead&);

float PlayerSettingsSplashScreen::GetSplashScreenOverlayOpacity() const
{
    return m_SplashScreenOverlayOpacity < 0.0f ? 0.0f : m_SplashScreenOverlayOpacity;
}

bool PlayerSettingsSplashScreen::IsOxlenLogo(PPtr<Sprite> sprite) const
{
    return sprite.GetInstanceID() != 0 && sprite.GetInstanceID() == m_OxlenSplashLogo.GetInstanceID();
}
