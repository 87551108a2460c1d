// The player settings and their splash-screen record: the stored order of the fields, a record the
// data writer wrote from text read back field by field, the defaults of Reset and the accessors'
// corrections.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

namespace
{
using PlayerSettingsTest = PersistentManagerTest;

// The stored fields below the root: type, name, and whether the stream is aligned after it.
struct StoredField
{
    std::string type;
    std::string name;
    bool aligned;

    friend bool operator==(const StoredField&, const StoredField&) = default;
};

void PrintTo(const StoredField& field, std::ostream* out)
{
    *out << field.type << " " << field.name << (field.aligned ? " (aligned)" : "");
}

std::vector<StoredField> StoredFieldsOf(Object& object)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, &object, 0);
    object.VirtualRedirectTransfer(transfer);
    std::vector<StoredField> fields;
    for (TypeTreeIterator it = TypeTreeIterator(&tree, tree.GetData(), 0).Children(); !it.IsNull(); it = it.Next())
        fields.push_back({it.Type().c_str(), it.Name().c_str(), (it.GetNode()->m_MetaFlag & kMetaAlignAfter) != 0});
    return fields;
}

TEST_F(PlayerSettingsTest, TheSplashRecordIsStoredInlineInItsOrder)
{
    const std::vector<StoredField> expected = {
        {"string", "companyName", false},
        {"string", "productName", false},
        {"ColorRGBA", "m_SplashScreenBackgroundColor", false},
        {"bool", "m_ShowOxlenSplashScreen", false},
        {"bool", "m_ShowOxlenSplashLogo", true},
        {"float", "m_SplashScreenOverlayOpacity", false},
        {"int", "m_SplashScreenAnimation", false},
        {"int", "m_SplashScreenLogoStyle", false},
        {"int", "m_SplashScreenDrawMode", true},
        {"float", "m_SplashScreenBackgroundAnimationZoom", false},
        {"float", "m_SplashScreenLogoAnimationZoom", false},
        {"float", "m_SplashScreenBackgroundLandscapeAspect", false},
        {"float", "m_SplashScreenBackgroundPortraitAspect", false},
        {"Rectf", "m_SplashScreenBackgroundLandscapeUvs", false},
        {"Rectf", "m_SplashScreenBackgroundPortraitUvs", false},
        {"vector", "m_SplashScreenLogos", true},
        {"PPtr<Texture2D>", "m_SplashScreenBackgroundLandscape", false},
        {"PPtr<Texture2D>", "m_SplashScreenBackgroundPortrait", false},
        {"PPtr<Sprite>", "m_OxlenSplashLogo", false},
        {"PPtr<Texture2D>", "m_VirtualRealitySplashScreen", true},
        {"bool", "runInBackground", false},
        {"bool", "submitAnalytics", true},
        {"string", "cloudProjectId", false},
    };
    EXPECT_EQ(StoredFieldsOf(*Make<PlayerSettings>()), expected);
}

TEST_F(PlayerSettingsTest, ASplashRecordWrittenFromTextReadsBackFieldByField)
{
    const std::string path = WriteDataFile(
        "globalgamemanagers",
        "object 1 PlayerSettings\n"
        "  companyName: \"Studio\"\n  productName: \"Game\"\n"
        "  m_SplashScreenBackgroundColor: {r: 0.25, g: 0.5, b: 0.75, a: 0.125}\n"
        "  m_ShowOxlenSplashScreen: false\n  m_ShowOxlenSplashLogo: false\n"
        "  m_SplashScreenOverlayOpacity: 0.375\n  m_SplashScreenAnimation: 2\n  m_SplashScreenLogoStyle: 3\n"
        "  m_SplashScreenDrawMode: 1\n  m_SplashScreenBackgroundAnimationZoom: 0.2\n"
        "  m_SplashScreenLogoAnimationZoom: 0.6\n  m_SplashScreenBackgroundLandscapeAspect: 1.75\n"
        "  m_SplashScreenBackgroundPortraitAspect: 0.5\n"
        "  m_SplashScreenBackgroundLandscapeUvs: {x: 0.1, y: 0.2, width: 0.3, height: 0.4}\n"
        "  m_SplashScreenBackgroundPortraitUvs: {x: 0.5, y: 0.6, width: 0.7, height: 0.8}\n"
        "  m_SplashScreenLogos: [{logo: {file: 0, id: 2}, duration: 2.5}, {logo: {file: 0, id: 0}, duration: 4}]\n"
        "  m_SplashScreenBackgroundLandscape: {file: 0, id: 3}\n  m_SplashScreenBackgroundPortrait: {file: 0, id: 4}\n"
        "  m_OxlenSplashLogo: {file: 0, id: 5}\n  m_VirtualRealitySplashScreen: {file: 0, id: 6}\n"
        "  runInBackground: true\n  submitAnalytics: false\n  cloudProjectId: \"cloud-7\"\n");
    auto idOf = [&](long long fileID) { return Manager().GetInstanceIDFromPathAndFileID(path.c_str(), fileID); };
    PlayerSettings* settings = dynamic_cast<PlayerSettings*>(ReadObjectFromPersistentManager(idOf(1)));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->companyName, "Studio");
    EXPECT_EQ(settings->productName, "Game");
    EXPECT_TRUE(settings->runInBackground);
    EXPECT_FALSE(settings->submitAnalytics);
    EXPECT_EQ(settings->cloudProjectId, "cloud-7");

    const PlayerSettingsSplashScreen& splash = settings->GetSplashScreen();
    EXPECT_EQ(splash.GetOwner(), settings);
    EXPECT_EQ(splash.m_SplashScreenBackgroundColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 0.125f));
    EXPECT_FALSE(splash.GetShowOxlenSplashScreen());
    EXPECT_FALSE(splash.GetShowOxlenSplashLogo());
    EXPECT_FLOAT_EQ(splash.GetSplashScreenOverlayOpacity(), 0.375f);
    EXPECT_EQ(splash.m_SplashScreenAnimation, 2);
    EXPECT_EQ(splash.m_SplashScreenLogoStyle, 3);
    EXPECT_EQ(splash.m_SplashScreenDrawMode, 1);
    EXPECT_FLOAT_EQ(splash.m_SplashScreenBackgroundAnimationZoom, 0.2f);
    EXPECT_FLOAT_EQ(splash.m_SplashScreenLogoAnimationZoom, 0.6f);
    EXPECT_FLOAT_EQ(splash.GetSplashScreenBackgroundLandscapeAspect(), 1.75f);
    EXPECT_FLOAT_EQ(splash.GetSplashScreenBackgroundPortraitAspect(), 0.5f);
    EXPECT_EQ(splash.GetSplashScreenBackgroundLandscapeUvs(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(splash.GetSplashScreenBackgroundPortraitUvs(), Rectf(0.5f, 0.6f, 0.7f, 0.8f));
    ASSERT_EQ(splash.m_SplashScreenLogos.size(), 2u);
    EXPECT_EQ(splash.m_SplashScreenLogos[0].logo.GetInstanceID(), idOf(2));
    EXPECT_FLOAT_EQ(splash.m_SplashScreenLogos[0].duration, 2.5f);
    EXPECT_EQ(splash.m_SplashScreenLogos[1].logo.GetInstanceID(), 0);
    EXPECT_FLOAT_EQ(splash.m_SplashScreenLogos[1].duration, 4.0f);
    EXPECT_EQ(splash.GetSplashScreenBackgroundLandscape().GetInstanceID(), idOf(3));
    EXPECT_EQ(splash.GetSplashScreenBackgroundPortrait().GetInstanceID(), idOf(4));
    EXPECT_EQ(splash.GetOxlenSplashLogo().GetInstanceID(), idOf(5));
    EXPECT_EQ(splash.m_VirtualRealitySplashScreen.GetInstanceID(), idOf(6));
    EXPECT_TRUE(splash.IsOxlenLogo(PPtr<Sprite>(idOf(5))));
    EXPECT_FALSE(splash.IsOxlenLogo(PPtr<Sprite>(idOf(2))));
}

TEST_F(PlayerSettingsTest, ResetGivesTheDefaultsButKeepsTheEngineLogoAndTheNames)
{
    PlayerSettings* settings = Make<PlayerSettings>();
    settings->companyName = "Studio";
    settings->runInBackground = true;
    settings->submitAnalytics = false;
    PlayerSettingsSplashScreen& splash = settings->GetSplashScreen();
    splash.m_ShowOxlenSplashScreen = false;
    splash.m_SplashScreenDrawMode = 3;
    splash.m_SplashScreenOverlayOpacity = 0.5f;
    splash.m_SplashScreenBackgroundPortraitUvs = Rectf(1, 2, 3, 4);
    splash.m_SplashScreenBackgroundColor = ColorRGBAf(1, 0, 0, 1);
    splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(40);
    splash.m_OxlenSplashLogo = PPtr<Sprite>(42);
    splash.m_SplashScreenLogos.resize_initialized(3);
    settings->Reset();

    EXPECT_EQ(settings->companyName, "Studio");
    EXPECT_FALSE(settings->runInBackground);
    EXPECT_TRUE(settings->submitAnalytics);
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
    EXPECT_EQ(splash.m_SplashScreenBackgroundColor,
              ColorRGBAf(31.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f));
    EXPECT_EQ(splash.m_SplashScreenBackgroundLandscape.GetInstanceID(), 0);
    EXPECT_TRUE(splash.m_SplashScreenLogos.empty());
    EXPECT_EQ(splash.m_SplashScreenLogos.capacity(), 0u) << "the logos' storage is released";
    EXPECT_EQ(splash.GetOxlenSplashLogo().GetInstanceID(), 42);
}

TEST_F(PlayerSettingsTest, TheOpacityIsNeverNegativeAndANullSpriteIsNeverTheEngineLogo)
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
