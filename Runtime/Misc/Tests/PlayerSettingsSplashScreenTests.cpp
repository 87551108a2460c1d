// The splash-screen record of the player settings: the old default colour of data of version 12
// and older, fields the data lacks, the defaults of Reset and the accessors' corrections.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
using PlayerSettingsSplashScreenTest = PersistentManagerTest;

// A stored player-settings record of the version holding only the splash colour.
StoredTree SplashColorRecord(int version)
{
    StoredTree stored;
    stored.Node(0, "PlayerSettings", "Base", -1, 0, version)
        .Node(1, "ColorRGBA", "m_SplashScreenBackgroundColor", 16)
        .Node(2, "float", "r", 4)
        .Node(2, "float", "g", 4)
        .Node(2, "float", "b", 4)
        .Node(2, "float", "a", 4);
    return stored;
}

TEST_F(PlayerSettingsSplashScreenTest, TheOldDefaultColourOfOldDataReadsAsTodaysDefault)
{
    const ColorRGBAf ebony(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
    const ColorRGBAf halfEbony(ebony.r, ebony.g, ebony.b, 0.5f);
    const struct
    {
        int version;
        ColorRGBAf stored;
        ColorRGBAf read;
    } cases[] = {
        {12, ebony, kDefaultSplashBackgroundColor},
        {11, ebony, kDefaultSplashBackgroundColor},
        {12, halfEbony, halfEbony},
        {13, ebony, ebony},
        {25, ebony, ebony},
    };
    for (const auto& test : cases)
    {
        PlayerSettings* settings = Make<PlayerSettings>();
        settings->Reset();
        settings->GetSplashScreen().m_OxlenSplashLogo = PPtr<Sprite>(42);
        const Bytes bytes =
            StreamBytes().Float(test.stored.r).Float(test.stored.g).Float(test.stored.b).Float(test.stored.a).Take();
        SafeRead(SplashColorRecord(test.version), bytes,
                 [&](SafeBinaryRead& transfer) { settings->VirtualRedirectTransfer(transfer); });
        EXPECT_EQ(settings->GetSplashScreen().m_SplashScreenBackgroundColor, test.read) << test.version;
        EXPECT_EQ(settings->GetSplashScreen().GetOxlenSplashLogo().GetInstanceID(), 42)
            << "not in the data: " << test.version;
    }
    PlayerSettings* fresh = Make<PlayerSettings>();
    SafeRead(SplashColorRecord(25), StreamBytes().Float(0).Float(0).Float(0).Float(1).Take(),
             [&](SafeBinaryRead& transfer) { fresh->VirtualRedirectTransfer(transfer); });
    EXPECT_EQ(fresh->GetSplashScreen().GetOxlenSplashLogo().GetInstanceID(), 0) << "the constructor's null";
}

TEST_F(PlayerSettingsSplashScreenTest, ResetGivesTheDefaultsButKeepsTheEngineLogo)
{
    PlayerSettingsSplashScreen splash(nullptr);
    splash.m_ShowOxlenSplashScreen = false;
    splash.m_SplashScreenDrawMode = 3;
    splash.m_SplashScreenOverlayOpacity = 0.5f;
    splash.m_SplashScreenBackgroundPortraitUvs = Rectf(1, 2, 3, 4);
    splash.m_SplashScreenBackgroundColor = ColorRGBAf(1, 0, 0, 1);
    splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(40);
    splash.m_OxlenSplashLogo = PPtr<Sprite>(42);
    splash.m_SplashScreenLogos.resize_initialized(3);
    splash.Reset();

    EXPECT_TRUE(splash.m_ShowOxlenSplashScreen);
    EXPECT_TRUE(splash.m_ShowOxlenSplashLogo);
    EXPECT_EQ(splash.m_SplashScreenLogoStyle, 1);
    EXPECT_EQ(splash.m_SplashScreenAnimation, 1);
    EXPECT_EQ(splash.m_SplashScreenDrawMode, 0);
    for (float value : {splash.m_SplashScreenBackgroundAnimationZoom, splash.m_SplashScreenLogoAnimationZoom,
                        splash.m_SplashScreenBackgroundLandscapeAspect, splash.m_SplashScreenBackgroundPortraitAspect,
                        splash.m_SplashScreenOverlayOpacity})
        EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(splash.m_SplashScreenBackgroundLandscapeUvs, Rectf(0, 0, 1, 1));
    EXPECT_EQ(splash.m_SplashScreenBackgroundPortraitUvs, Rectf(0, 0, 1, 1));
    EXPECT_EQ(splash.m_SplashScreenBackgroundColor, ColorRGBAf(31.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f));
    EXPECT_EQ(splash.m_SplashScreenBackgroundLandscape.GetInstanceID(), 0);
    EXPECT_TRUE(splash.m_SplashScreenLogos.empty());
    EXPECT_EQ(splash.m_SplashScreenLogos.capacity(), 0u) << "the logos' storage is released";
    EXPECT_EQ(splash.GetOxlenSplashLogo().GetInstanceID(), 42);
}

TEST_F(PlayerSettingsSplashScreenTest, TheOpacityIsNeverNegativeAndANullSpriteIsNeverTheEngineLogo)
{
    PlayerSettingsSplashScreen splash(nullptr);
    const std::pair<float, float> opacities[] = {{-0.5f, 0.0f}, {0.3f, 0.3f}, {0.0f, 0.0f}, {1.5f, 1.5f}};
    for (const auto& [stored, read] : opacities)
    {
        splash.m_SplashScreenOverlayOpacity = stored;
        EXPECT_EQ(splash.GetSplashScreenOverlayOpacity(), read) << stored;
    }
    EXPECT_EQ(splash.GetOxlenSplashLogo().GetInstanceID(), 0) << "none after construction";
    EXPECT_FALSE(splash.IsOxlenLogo(PPtr<Sprite>()));
    splash.m_OxlenSplashLogo = PPtr<Sprite>(12);
    EXPECT_FALSE(splash.IsOxlenLogo(PPtr<Sprite>()));
    EXPECT_TRUE(splash.IsOxlenLogo(PPtr<Sprite>(12)));
}
} // namespace
