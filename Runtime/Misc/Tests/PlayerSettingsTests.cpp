// The player settings: the stored fields in order, a record written from text through the data
// writer and read back, streamed copies, tolerant reads of older data, the defaults of Reset, the
// consistency clamps, the queries and the stack-trace types applied on load.
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursor.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class PlayerSettingsTest : public PersistentManagerTest
{
protected:
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        RestoreDefaultStackTraceSettings();
        PersistentManagerTest::TearDown();
    }

    PlayerSettings* MakeReset()
    {
        PlayerSettings* settings = Make<PlayerSettings>();
        settings->Reset();
        return settings;
    }
};

// The stored fields below the root: type, name, and whether the stream is aligned after it.
struct StoredSettingsField
{
    std::string type;
    std::string name;
    bool aligned;

    friend bool operator==(const StoredSettingsField&, const StoredSettingsField&) = default;
};

void PrintTo(const StoredSettingsField& field, std::ostream* out)
{
    *out << field.type << " " << field.name << (field.aligned ? " (aligned)" : "");
}

std::vector<StoredSettingsField> StoredSettingsFieldsOf(Object& object, int* version = nullptr)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, &object, 0);
    object.VirtualRedirectTransfer(transfer);
    if (version != nullptr)
        *version = tree.Root().GetNode()->m_Version;
    std::vector<StoredSettingsField> fields;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        fields.push_back({it.Type().c_str(), it.Name().c_str(), (it.GetNode()->m_MetaFlag & kMetaAlignAfter) != 0});
    return fields;
}

// The data writer's text of the settings' current values (references must be null, the splash logos
// included).
std::string SettingText(bool value)
{
    return value ? "true" : "false";
}
std::string SettingText(int32_t value)
{
    return std::to_string(value);
}
std::string SettingText(uint32_t value)
{
    return std::to_string(value);
}
std::string SettingText(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}
std::string SettingText(const core::string& value)
{
    return "\"" + std::string(value.c_str()) + "\"";
}
std::string SettingText(const OxlenGUID& value)
{
    return "{\"data[0]\": " + SettingText(value.data[0]) + ", \"data[1]\": " + SettingText(value.data[1]) +
           ", \"data[2]\": " + SettingText(value.data[2]) + ", \"data[3]\": " + SettingText(value.data[3]) + "}";
}
std::string SettingText(const Hash128& value)
{
    char text[33];
    for (int i = 0; i < 16; ++i)
        snprintf(text + 2 * i, 3, "%02x", value.bytes[i]);
    return text;
}
std::string SettingText(const Vector2f& value)
{
    return "{x: " + SettingText(value.x) + ", y: " + SettingText(value.y) + "}";
}
std::string SettingText(const Rectf& value)
{
    return "{x: " + SettingText(value.x) + ", y: " + SettingText(value.y) + ", width: " + SettingText(value.width) +
           ", height: " + SettingText(value.height) + "}";
}
std::string SettingText(const ColorRGBAf& value)
{
    return "{r: " + SettingText(value.r) + ", g: " + SettingText(value.g) + ", b: " + SettingText(value.b) +
           ", a: " + SettingText(value.a) + "}";
}
template <class T>
std::string SettingText(const PPtr<T>&)
{
    return "{file: 0, id: 0}";
}
std::string SettingText(const VRSettings& value)
{
    return "{enable360StereoCapture: " + SettingText(value.enable360StereoCapture) + "}";
}
std::string SettingText(const SplashScreenLogo& value)
{
    return "{logo: {file: 0, id: 0}, duration: " + SettingText(value.duration) + "}";
}
template <class T>
std::string SettingText(const dynamic_array<T>& values)
{
    std::string text = "[";
    for (const T& value : values)
        text += (text.size() > 1 ? ", " : "") + SettingText(value);
    return text + "]";
}
std::string SettingText(const PlayerSettings::MipsStrippedPerGroup& values)
{
    std::string text = "[";
    for (const auto& [group, count] : values)
        text += (text.size() > 1 ? ", " : "") + ("{first: " + SettingText(group) + ", second: " + SettingText(count) + "}");
    return text + "]";
}

std::string SplashText(const PlayerSettingsSplashScreen& splash)
{
    const std::pair<const char*, std::string> fields[] = {
        {"m_SplashScreenBackgroundColor", SettingText(splash.m_SplashScreenBackgroundColor)},
        {"m_ShowOxlenSplashScreen", SettingText(splash.m_ShowOxlenSplashScreen)},
        {"m_ShowOxlenSplashLogo", SettingText(splash.m_ShowOxlenSplashLogo)},
        {"m_SplashScreenOverlayOpacity", SettingText(splash.m_SplashScreenOverlayOpacity)},
        {"m_SplashScreenAnimation", SettingText(splash.m_SplashScreenAnimation)},
        {"m_SplashScreenLogoStyle", SettingText(splash.m_SplashScreenLogoStyle)},
        {"m_SplashScreenDrawMode", SettingText(splash.m_SplashScreenDrawMode)},
        {"m_SplashScreenBackgroundAnimationZoom", SettingText(splash.m_SplashScreenBackgroundAnimationZoom)},
        {"m_SplashScreenLogoAnimationZoom", SettingText(splash.m_SplashScreenLogoAnimationZoom)},
        {"m_SplashScreenBackgroundLandscapeAspect", SettingText(splash.m_SplashScreenBackgroundLandscapeAspect)},
        {"m_SplashScreenBackgroundPortraitAspect", SettingText(splash.m_SplashScreenBackgroundPortraitAspect)},
        {"m_SplashScreenBackgroundLandscapeUvs", SettingText(splash.m_SplashScreenBackgroundLandscapeUvs)},
        {"m_SplashScreenBackgroundPortraitUvs", SettingText(splash.m_SplashScreenBackgroundPortraitUvs)},
        {"m_SplashScreenLogos", SettingText(splash.m_SplashScreenLogos)},
        {"m_SplashScreenBackgroundLandscape", SettingText(splash.m_SplashScreenBackgroundLandscape)},
        {"m_SplashScreenBackgroundPortrait", SettingText(splash.m_SplashScreenBackgroundPortrait)},
        {"m_OxlenSplashLogo", SettingText(splash.m_OxlenSplashLogo)},
        {"m_VirtualRealitySplashScreen", SettingText(splash.m_VirtualRealitySplashScreen)},
    };
    std::string text;
    for (const auto& [name, value] : fields)
        text += std::string("  ") + name + ": " + value + "\n";
    return text;
}

// The object's text; `extra` lines are appended as they are.
std::string PlayerSettingsText(const PlayerSettings& settings, const std::string& extra = "")
{
    std::string text = "object 1 PlayerSettings\n";
    auto line = [&](const char* name, int, const std::string& value)
    { text += std::string("  \"") + name + "\": " + value + "\n"; };
#define OXLEN_PLAYER_SETTING(Type, member, storedName, value, flags) line(storedName, flags, SettingText(settings.member));
#define OXLEN_PLAYER_SETTING_STRING(member, storedName, value, flags)                                                  \
    line(storedName, flags, SettingText(settings.member));
#define OXLEN_PLAYER_SETTING_ARRAY(Type, member, storedName, flags) line(storedName, flags, SettingText(settings.member));
#define OXLEN_PLAYER_SETTINGS_SPLASH_RECORD(flags) text += SplashText(settings.GetSplashScreen());
#include "Runtime/Misc/PlayerSettings.def"
#undef OXLEN_PLAYER_SETTING
#undef OXLEN_PLAYER_SETTING_STRING
#undef OXLEN_PLAYER_SETTING_ARRAY
#undef OXLEN_PLAYER_SETTINGS_SPLASH_RECORD
    return text + extra;
}

// Values other than every default, for the fields whose readers and clamps matter.
void SetOtherValues(PlayerSettings& settings)
{
    settings.productGUID = OxlenGUID(1, 2, 3, 0xFFFFFFFFu);
    settings.AndroidEnableSustainedPerformanceMode = true;
    settings.defaultScreenOrientation = 3;
    settings.accelerometerFrequency = 30;
    settings.companyName = "Studio";
    settings.productName = "Game";
    settings.cursorHotspot = Vector2f(4.5f, 2.25f);
    settings.GetSplashScreen().m_SplashScreenBackgroundColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 0.125f);
    settings.GetSplashScreen().m_SplashScreenDrawMode = 1;
    settings.GetSplashScreen().m_SplashScreenLogos.push_back(SplashScreenLogo{PPtr<Sprite>(), 2.5f});
    settings.defaultScreenWidthWeb = 1024;
    settings.m_ActiveColorSpace = 1;
    settings.m_SpriteBatchVertexThreshold = 500;
    settings.m_MTRendering = false;
    settings.mobileMTRenderingBaked = true;
    settings.AID.u64[0] = 0x1122334455667788ull;
    settings.AID.u64[1] = 0x99AABBCCDDEEFF00ull;
    settings.playerMinOpenGLESVersion = 3;
    settings.mipStripping = true;
    settings.numberOfMipsStripped = 2;
    settings.numberOfMipsStrippedPerMipmapLimitGroup = {{"Characters", 1}, {"World", 3}};
    settings.m_StackTraceTypes.clear();
    for (int32_t type : {0, 1, 2, 2, 1, 0})
        settings.m_StackTraceTypes.push_back(type);
    settings.iosShowActivityIndicatorOnLoading = 2;
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.androidUseSwappy = false;
    settings.prepareIOSForRecording = true;
    settings.forceIOSSpeakersWhenRecording = true;
    settings.macAppStoreCategory = "public.app-category.puzzle-games";
    settings.xboxSpeechDB = 0x80000001u;
    settings.metalFramebufferOnly = true;
    settings.vulkanNumSwapchainBuffers = 2;
    settings.bundleVersion = "2.3.4";
    settings.vrSettings.enable360StereoCapture = true;
    settings.m_ColorGamuts.push_back(3);
    settings.targetPixelDensity = 400;
    settings.androidMaxAspectRatio = 2.4f;
    settings.activeInputHandler = 2;
    settings.cloudProjectId = "cloud-7";
    settings.qualitySettingsNames.push_back(core::string("Low"));
    settings.qualitySettingsNames.push_back(core::string("High"));
    settings.legacyClampBlendShapeWeights = true;
    settings.insecureHttpOption = 1;
}

std::vector<int32_t> IntsOf(const dynamic_array<int32_t>& values)
{
    return std::vector<int32_t>(values.begin(), values.end());
}

Bytes StreamOf(PlayerSettings& settings)
{
    return WriteObject(settings);
}

TEST_F(PlayerSettingsTest, TheStoredFieldsFollowTheTable)
{
    int version = 0;
    const std::vector<StoredSettingsField> fields = StoredSettingsFieldsOf(*Make<PlayerSettings>(), &version);
    EXPECT_EQ(version, 25);
    // 139 rows, the splash record's 18 fields in place of its row.
    ASSERT_EQ(fields.size(), 139u - 1u + 18u);
    const struct
    {
        size_t index;
        StoredSettingsField field;
    } spots[] = {
        {0, {"GUID", "productGUID", false}},
        {3, {"bool", "AndroidEnableSustainedPerformanceMode", true}},
        {7, {"int", "accelerometerFrequency", true}},
        {10, {"PPtr<Texture2D>", "defaultCursor", false}},
        {11, {"Vector2f", "cursorHotspot", false}},
        {12, {"ColorRGBA", "m_SplashScreenBackgroundColor", false}},
        {29, {"PPtr<Texture2D>", "m_VirtualRealitySplashScreen", true}},
        {30, {"PPtr<Texture2D>", "m_HolographicTrackingLossScreen", false}},
        {38, {"bool", "m_MTRendering", false}},
        {39, {"bool", "mobileMTRenderingBaked", false}},
        {40, {"Hash128", "AID", true}},
        {41, {"int", "playerMinOpenGLESVersion", false}},
        {42, {"bool", "mipStripping", true}},
        {44, {"map", "numberOfMipsStrippedPerMipmapLimitGroup", false}},
        {45, {"vector", "m_StackTraceTypes", false}},
        {72, {"bool", "Prepare IOS For Recording", false}},
        {73, {"bool", "Force IOS Speakers When Recording", true}},
        {92, {"unsigned int", "xboxSpeechDB", false}},
        {132, {"VRSettings", "vrSettings", true}},
        {143, {"float", "androidMaxAspectRatio", true}},
        {155, {"int", "insecureHttpOption", false}},
    };
    for (const auto& spot : spots)
        EXPECT_EQ(fields[spot.index], spot.field) << "field " << spot.index;
}

TEST_F(PlayerSettingsTest, SettingsWrittenFromTextReadBackAsTheyWere)
{
    PlayerSettings* original = MakeReset();
    SetOtherValues(*original);
    const std::string path = WriteDataFile("globalgamemanagers", PlayerSettingsText(*original));
    PlayerSettings* read = dynamic_cast<PlayerSettings*>(
        ReadObjectFromPersistentManager(Manager().GetInstanceIDFromPathAndFileID(path.c_str(), 1)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(StreamOf(*read), StreamOf(*original));
    EXPECT_EQ(read->GetSplashScreen().GetOwner(), read);
    EXPECT_EQ(read->bundleVersion, "2.3.4");
    EXPECT_TRUE(read->prepareIOSForRecording);
}

TEST_F(PlayerSettingsTest, AStreamedCopyReadsBackEveryField)
{
    PlayerSettings* original = MakeReset();
    SetOtherValues(*original);
    const Bytes stream = StreamOf(*original);

    PlayerSettings* copy = Make<PlayerSettings>();
    const ReadResult result = ReadObject(*copy, stream);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, stream.size());
    EXPECT_EQ(StreamOf(*copy), stream);
    EXPECT_EQ(copy->GetMinOpenGLESVersion(), 3);
    EXPECT_EQ(copy->insecureHttpOption, 1);
    EXPECT_EQ(copy->GetSplashScreen().m_SplashScreenLogos.size(), 1u);
}

TEST_F(PlayerSettingsTest, TruncatedDataIsAnErrorForBothReaders)
{
    PlayerSettings* original = MakeReset();
    SetOtherValues(*original);
    Bytes stream = StreamOf(*original);
    stream.resize(stream.size() / 2);
    {
        LogCapture log;
        log.Expect(LogType_Error, kMemoryStreamCorrupted);
        EXPECT_TRUE(ReadObject(*Make<PlayerSettings>(), stream).outOfBounds);
    }

    const std::string path = WriteDataFile("truncated", PlayerSettingsText(*original));
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fclose(file);
    ASSERT_EQ(truncate(path.c_str(), size - 200), 0);
    LogCapture log;
    log.Expect(LogType_Error, "");
    EXPECT_EQ(ReadObjectFromPersistentManager(Manager().GetInstanceIDFromPathAndFileID(path.c_str(), 1)), nullptr);
}

// A stored record of another version holding only the given fields.
StoredTree OlderRecord(int version, const std::function<void(StoredTree&)>& fields)
{
    StoredTree stored;
    stored.Node(0, "PlayerSettings", "Base", -1, 0, version);
    fields(stored);
    return stored;
}

TEST_F(PlayerSettingsTest, ATolerantReadOfOlderDataGivesTheDefaultsAndFindsOldNames)
{
    const struct
    {
        int version;
        bool androidUseSwappy;
    } cases[] = {{19, false}, {20, true}, {25, true}};
    for (const auto& test : cases)
    {
        const StoredTree stored = OlderRecord(test.version,
                                              [](StoredTree& tree)
                                              {
                                                  tree.Node(1, "int", "defaultWebScreenWidth", 4);
                                                  tree.Node(1, "int", "defaultWebScreenHeight", 4);
                                                  tree.String(1, "iPhoneBundleVersion");
                                                  tree.Node(1, "bool", "enableHWStatistics", 1);
                                                  tree.Node(1, "bool", "Override IPod Music", 1);
                                                  tree.Node(1, "bool", "singlePassStereoRendering", 1, kMetaAlignAfter);
                                              });
        const Bytes bytes =
            StreamBytes().Int32(800).Int32(480).Int32(3).Text("0.9").Zeros(1).Int8(0).Int8(1).Int8(1).Zeros(1).Take();
        PlayerSettings* settings = MakeReset();
        const SafeReadResult result =
            SafeRead(stored, bytes, [&](SafeBinaryRead& transfer) { settings->VirtualRedirectTransfer(transfer); });
        EXPECT_FALSE(result.outOfBounds) << test.version;
        EXPECT_EQ(settings->defaultScreenWidthWeb, 800) << test.version;
        EXPECT_EQ(settings->defaultScreenHeightWeb, 480) << test.version;
        EXPECT_EQ(settings->bundleVersion, "0.9") << test.version;
        EXPECT_FALSE(settings->submitAnalytics) << test.version;
        EXPECT_TRUE(settings->muteOtherAudioSources) << test.version;
        EXPECT_EQ(settings->m_StereoRenderingPath, 1) << test.version;
        EXPECT_EQ(settings->androidUseSwappy, test.androidUseSwappy) << test.version;
        EXPECT_TRUE(settings->legacyClampBlendShapeWeights) << "missing from the data: " << test.version;
        EXPECT_EQ(settings->defaultScreenWidth, 1920) << test.version;
        EXPECT_EQ(settings->m_StackTraceTypes.size(), 6u) << test.version;
    }
}

TEST_F(PlayerSettingsTest, ResetGivesTheDefaultsButKeepsTheIdentity)
{
    PlayerSettings* settings = Make<PlayerSettings>();
    SetOtherValues(*settings);
    settings->AID.u32[2] = 56;
    settings->projectName = "Project";
    settings->organizationId = "Organization";
    settings->preloadedAssets.push_back(PPtr<Object>(7));
    settings->GetSplashScreen().m_OxlenSplashLogo = PPtr<Sprite>(42);
    settings->Reset();

    EXPECT_EQ(settings->productGUID, OxlenGUID(1, 2, 3, 0xFFFFFFFFu));
    EXPECT_EQ(settings->AID.u32[2], 56u);
    for (const auto& [value, expected] : std::vector<std::pair<core::string, const char*>>{
             {settings->companyName, "Studio"},
             {settings->productName, "Game"},
             {settings->cloudProjectId, "cloud-7"},
             {settings->projectName, "Project"},
             {settings->organizationId, "Organization"},
             {settings->bundleVersion, "1.0"},
             {settings->macAppStoreCategory, "public.app-category.games"}})
        EXPECT_EQ(value, expected);
    EXPECT_EQ(settings->defaultScreenOrientation, 4);
    EXPECT_EQ(settings->accelerometerFrequency, 60);
    EXPECT_EQ(settings->m_SpriteBatchVertexThreshold, 300);
    EXPECT_TRUE(settings->androidUseSwappy);
    EXPECT_FALSE(settings->legacyClampBlendShapeWeights);
    EXPECT_EQ(settings->vulkanNumSwapchainBuffers, 3u);
    EXPECT_EQ(settings->switchQueueCommandMemory, 1048576);
    EXPECT_FLOAT_EQ(settings->androidMaxAspectRatio, 2.1f);
    EXPECT_EQ(settings->iosShowActivityIndicatorOnLoading, -1);
    EXPECT_EQ(IntsOf(settings->m_StackTraceTypes), (std::vector<int32_t>{0, 1, 2, 2, 1, 0})) << "six already";
    EXPECT_EQ(IntsOf(MakeReset()->m_StackTraceTypes), std::vector<int32_t>(6, 1));
    EXPECT_EQ(IntsOf(settings->m_ColorGamuts), std::vector<int32_t>(1, 0));
    EXPECT_TRUE(settings->preloadedAssets.empty());
    EXPECT_TRUE(settings->qualitySettingsNames.empty());
    EXPECT_TRUE(settings->numberOfMipsStrippedPerMipmapLimitGroup.empty());
    EXPECT_TRUE(settings->GetSplashScreen().m_SplashScreenLogos.empty());
    EXPECT_EQ(settings->GetSplashScreen().GetOxlenSplashLogo().GetInstanceID(), 42);
    EXPECT_EQ(settings->GetColorSpace(), 0);
}

TEST_F(PlayerSettingsTest, CheckConsistencyClampsTheRangedFields)
{
    const struct
    {
        const char* what;
        std::function<void(PlayerSettings&)> set;
        std::function<bool(const PlayerSettings&)> holds;
    } cases[] = {
        {"colour space 5", [](PlayerSettings& s) { s.m_ActiveColorSpace = 5; },
         [](const PlayerSettings& s) { return s.m_ActiveColorSpace == 1; }},
        {"colour space -3", [](PlayerSettings& s) { s.m_ActiveColorSpace = -3; },
         [](const PlayerSettings& s) { return s.m_ActiveColorSpace == 0; }},
        {"threshold 100", [](PlayerSettings& s) { s.m_SpriteBatchVertexThreshold = 100; },
         [](const PlayerSettings& s) { return s.m_SpriteBatchVertexThreshold == 300; }},
        {"threshold 9000", [](PlayerSettings& s) { s.m_SpriteBatchVertexThreshold = 9000; },
         [](const PlayerSettings& s) { return s.m_SpriteBatchVertexThreshold == 9000; }},
        {"density 0", [](PlayerSettings& s) { s.targetPixelDensity = 0; },
         [](const PlayerSettings& s) { return s.targetPixelDensity == 30; }},
        {"density 5000", [](PlayerSettings& s) { s.targetPixelDensity = 5000; },
         [](const PlayerSettings& s) { return s.targetPixelDensity == 1000; }},
        {"swapchain 0", [](PlayerSettings& s) { s.vulkanNumSwapchainBuffers = 0; },
         [](const PlayerSettings& s) { return s.vulkanNumSwapchainBuffers == 2; }},
        {"swapchain 7", [](PlayerSettings& s) { s.vulkanNumSwapchainBuffers = 7; },
         [](const PlayerSettings& s) { return s.vulkanNumSwapchainBuffers == 3; }},
        {"present threshold 250", [](PlayerSettings& s) { s.xboxOnePresentImmediateThreshold = 250; },
         [](const PlayerSettings& s) { return s.xboxOnePresentImmediateThreshold == 100; }},
        {"four stack-trace types", [](PlayerSettings& s) { s.m_StackTraceTypes = dynamic_array<int32_t>(4, 2); },
         [](const PlayerSettings& s)
         {
             return s.m_StackTraceTypes.size() == 6 && s.m_StackTraceTypes[3] == 2 && s.m_StackTraceTypes[4] == 1 &&
                    s.m_StackTraceTypes[5] == 1;
         }},
        {"eight stack-trace types", [](PlayerSettings& s) { s.m_StackTraceTypes = dynamic_array<int32_t>(8, 2); },
         [](const PlayerSettings& s)
         { return IntsOf(s.m_StackTraceTypes) == std::vector<int32_t>(6, 2); }},
    };
    for (const auto& test : cases)
    {
        PlayerSettings* settings = MakeReset();
        test.set(*settings);
        settings->CheckConsistency();
        EXPECT_TRUE(test.holds(*settings)) << test.what;
    }
}

TEST_F(PlayerSettingsTest, TheQueriesAnswerFromTheirFields)
{
    PlayerSettings* settings = MakeReset();
    settings->numberOfMipsStripped = 2;
    settings->numberOfMipsStrippedPerMipmapLimitGroup = {{"World", 0}, {"Characters", 3}};
    const std::pair<const char*, int32_t> groups[] = {{"", 2}, {"Missing", 2}, {"World", 0}, {"Characters", 3}};
    for (const auto& [group, count] : groups)
        EXPECT_EQ(settings->GetNumberOfMipsStripped(core::string(group)), count) << group;

    settings->allowedAutorotateToPortrait = true;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeRight = true;
    settings->allowedAutorotateToLandscapeLeft = false;
    const bool allowed[] = {true, false, true, false};
    for (int orientation = 0; orientation < 4; ++orientation)
        EXPECT_EQ(settings->GetAutoRotationAllowed(orientation), allowed[orientation]) << orientation;
    LogCapture log;
    log.Expect(LogType_Error, "orientation out of range");
    EXPECT_FALSE(settings->GetAutoRotationAllowed(4));
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}

TEST_F(PlayerSettingsTest, AGroupNamedTwiceInTheDataKeepsItsFirstCount)
{
    PlayerSettings* settings = MakeReset();
    std::string text = PlayerSettingsText(*settings);
    const std::string field = "\"numberOfMipsStrippedPerMipmapLimitGroup\": []";
    text.replace(text.find(field), field.size(),
                 "\"numberOfMipsStrippedPerMipmapLimitGroup\": [{first: \"World\", second: 4}, "
                 "{first: \"World\", second: 1}]");
    const std::string path = WriteDataFile("globalgamemanagers", text);
    PlayerSettings* read = dynamic_cast<PlayerSettings*>(
        ReadObjectFromPersistentManager(Manager().GetInstanceIDFromPathAndFileID(path.c_str(), 1)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNumberOfMipsStripped(core::string("World")), 4);
}

TEST_F(PlayerSettingsTest, AwakeAppliesTheStackTraceTypesOnlyAsTheSettingsOfSlotZero)
{
    PlayerSettings* first = MakeReset();
    first->m_StackTraceTypes = dynamic_array<int32_t>(6, 2);
    first->AwakeFromLoad(kDidLoadFromDisk);
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(GetStackTraceLogType(LogType(type)), kStackTraceLogFull) << "no settings in slot 0: " << type;

    SetManagerPtrInContext(ManagerContext::kPlayerSettings, first);
    PlayerSettings* second = MakeReset();
    second->m_StackTraceTypes = dynamic_array<int32_t>(6, 0);
    second->AwakeFromLoad(kDidLoadFromDisk);
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(GetStackTraceLogType(LogType(type)), kStackTraceLogFull) << "another in slot 0: " << type;

    // Data read from a file may hold fewer than six entries: the missing ones count as 1.
    first->m_StackTraceTypes = dynamic_array<int32_t>(3, 0);
    first->AwakeFromLoad(kDidLoadFromDisk);
    const StackTraceLogType expected[] = {kStackTraceLogNone,       kStackTraceLogNone,       kStackTraceLogNone,
                                          kStackTraceLogScriptOnly, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly};
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(GetStackTraceLogType(LogType(type)), expected[type]) << "three entries: " << type;
}

TEST_F(PlayerSettingsTest, TheDefaultCursorComesFromTheSettingsInSlotZero)
{
    Texture2D* texture = Make<Texture2D>();
    PlayerSettings* settings = MakeReset();
    settings->defaultCursor = texture;
    settings->cursorHotspot = Vector2f(6, 7);
    PlayerSettings::PostInitializeClass();
    EXPECT_NE(Cursors::GetDefaultCursor().textureInstanceID, texture->GetInstanceID()) << "not in slot 0 yet";

    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(Cursors::GetDefaultCursor().textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(Cursors::GetDefaultCursor().hotSpot.x, 6.0f);
    EXPECT_EQ(Cursors::GetCurrentCursor().textureInstanceID, texture->GetInstanceID());

    // A reference to nothing leaves the cursors as they are, silently.
    settings->defaultCursor = PPtr<Texture2D>(123456);
    settings->InitDefaultCursors();
    EXPECT_EQ(Cursors::GetDefaultCursor().textureInstanceID, texture->GetInstanceID());
}
} // namespace
