#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
class BuildSettingsTest : public CoreClassesTest
{
protected:
    BuildSettings* MakeSettings(std::initializer_list<const char*> paths)
    {
        BuildSettings* settings = Make<BuildSettings>();
        for (const char* path : paths)
            settings->scenes.push_back(core::string(path));
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        return settings;
    }
};

// One query of the scene lookups and what it answers, as text.
struct SceneLookupCase
{
    enum Kind
    {
        kIndex,
        kLevelFile,
        kToDisplayPath,
        kToScenePath
    } kind;
    const char* input;
    const char* expected;
};

TEST_F(BuildSettingsTest, SceneLookupsAndPathConversions)
{
    BuildSettings* settings =
        MakeSettings({"Assets/Scenes/Main.oxlen", "Assets/Levels/main.oxlen", "Packages/X/Y.oxlen"});
    const SceneLookupCase cases[] = {
        // By file name: the first of two equal names wins, case ignored.
        {SceneLookupCase::kIndex, "MAIN", "0"},
        // Full paths before display paths.
        {SceneLookupCase::kIndex, "Scenes/Main", "0"},
        {SceneLookupCase::kIndex, "assets/scenes/main.oxlen", "0"},
        {SceneLookupCase::kIndex, "Levels/Main", "1"},
        {SceneLookupCase::kIndex, "Packages/X/Y", "2"},
        {SceneLookupCase::kIndex, "Other", "-1"},
        {SceneLookupCase::kIndex, "Main.oxlen", "-1"},
        {SceneLookupCase::kLevelFile, "2", "level2"},
        {SceneLookupCase::kLevelFile, "3", ""},
        {SceneLookupCase::kLevelFile, "-1", ""},
        {SceneLookupCase::kToDisplayPath, "Assets/Scenes/Main.oxlen", "Scenes/Main"},
        {SceneLookupCase::kToDisplayPath, "Packages/X/Y.oxlen", "Packages/X/Y"},
        {SceneLookupCase::kToScenePath, "Assets/A.OXLEN", "Assets/A.OXLEN"},
        {SceneLookupCase::kToScenePath, "A", "Assets/A.oxlen"},
    };
    for (const SceneLookupCase& c : cases)
    {
        core::string answer;
        switch (c.kind)
        {
            case SceneLookupCase::kIndex:
                answer = std::to_string(settings->GetSceneIndex(core::string_ref(c.input))).c_str();
                break;
            case SceneLookupCase::kLevelFile:
                answer = settings->GetScenePathName(atoi(c.input));
                break;
            case SceneLookupCase::kToDisplayPath:
                answer = BuildSettings::ConvertScenePathToDisplayScenePath(c.input);
                break;
            case SceneLookupCase::kToScenePath:
                answer = settings->ConvertDisplayScenePathToScenePath(c.input);
                break;
        }
        EXPECT_EQ(answer, c.expected) << int(c.kind) << " " << c.input;
    }
}

TEST_F(BuildSettingsTest, TheFirstSceneIsTheFirstOfTheList)
{
    core::string first("unchanged");
    EXPECT_TRUE(MakeSettings({"Assets/A.oxlen", "Assets/B.oxlen"})->GetPlayerFirstScene(first));
    EXPECT_EQ(first, "Assets/A.oxlen");
    first = "unchanged";
    EXPECT_FALSE(MakeSettings({})->GetPlayerFirstScene(first));
    EXPECT_EQ(first, "unchanged");
}

TEST_F(BuildSettingsTest, ThePreloadCallbackIsRegisteredOnceForAnyNumberOfSettings)
{
    CallbackArray& preload = GlobalCallbacks::Get().initializedPreloadedPlugins;
    MakeSettings({});
    const uint32_t once = preload.GetNumRegistered();
    MakeSettings({});
    MakeSettings({});
    EXPECT_GE(once, 1u);
    EXPECT_EQ(preload.GetNumRegistered(), once);
    preload.Invoke();
}

TEST_F(BuildSettingsTest, TheSceneManagerTakesItsScenesFromTheAwokenSettings)
{
    BuildSettings* settings = MakeSettings({"Assets/Scenes/Main.oxlen", "Assets/Scenes/Second.oxlen"});
    EXPECT_EQ(GetIBuildSettings(), settings);
    SceneFileInfo info;
    ASSERT_TRUE(GetSceneBuildInfo("Second", -1, info));
    EXPECT_EQ(info.scenePath, "Assets/Scenes/Second.oxlen");
    EXPECT_EQ(info.levelFilePath, "level1");
    EXPECT_EQ(info.sharedAssetsPath, "sharedassets1.assets");
    EXPECT_EQ(info.buildIndex, 1);
    EXPECT_FALSE(GetSceneBuildInfo("", 2, info));
    EXPECT_FALSE(GetSceneBuildInfo("", -5, info));
    EXPECT_FALSE(GetSceneBuildInfo("Third", -1, info));
}

// Reading settings written with the version runs the version check.
void ReadBackWithVersion(BuildSettings& written, BuildSettings& read, const char* version)
{
    written.m_Version = version;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(written, bytes, kNoTransferInstructionFlags, BuildTargetSelection());
    ReadObjectFromVector(read, bytes, kNoTransferInstructionFlags);
}

TEST_F(BuildSettingsTest, DataOfTheFirstVersionFiveIsReadWhole)
{
    BuildSettings* written = MakeSettings({"Assets/A.oxlen"});
    written->enabledVRDevices.push_back(core::string("None"));
    written->buildTags.push_back(core::string("ios"));
    written->hasSoftShadows = false;
    written->usesOnMouseEvents = false;
    written->hasClusterRendering = true;
    written->m_GraphicsAPIs.push_back(16);
    BuildSettings* read = MakeSettings({});
    ReadBackWithVersion(*written, *read, "5.0.0a1");
    EXPECT_EQ(read->m_Version, "5.0.0a1");
    ASSERT_EQ(read->scenes.size(), 1u);
    EXPECT_EQ(read->scenes[0], "Assets/A.oxlen");
    ASSERT_EQ(read->enabledVRDevices.size(), 1u);
    EXPECT_EQ(read->enabledVRDevices[0], "None");
    ASSERT_EQ(read->buildTags.size(), 1u);
    EXPECT_EQ(read->buildTags[0], "ios");
    EXPECT_TRUE(read->hasShadows);
    EXPECT_FALSE(read->hasSoftShadows);
    EXPECT_FALSE(read->usesOnMouseEvents);
    EXPECT_TRUE(read->hasClusterRendering);
    ASSERT_EQ(read->m_GraphicsAPIs.size(), 1u);
    EXPECT_EQ(read->m_GraphicsAPIs[0], 16);
}

// The dying process shows each log record's source and message.
void PrintBuildSettingsLog(const DebugStringToFileData& data, LogType, bool)
{
    fprintf(stderr, "%s: %s\n", data.file, data.message);
}

TEST_F(BuildSettingsTest, DataOfAnOlderVersionStopsThePlayer)
{
    BuildSettings* written = MakeSettings({"Assets/A.oxlen"});
    BuildSettings* read = MakeSettings({});
    EXPECT_EXIT(
        {
            GlobalCallbacks::Get().logCallback.Register(PrintBuildSettingsLog);
            ReadBackWithVersion(*written, *read, "4.9.9f9");
        },
        testing::ExitedWithCode(1), "\\./Runtime/Misc/BuildSettings\\.cpp: Incompatible build settings\\.");
}

// Data of a version without "m_Version", read tolerantly: the default "1.6.0" stays and is refused.
TEST_F(BuildSettingsTest, DataWithoutAVersionStopsThePlayer)
{
    SafeBinaryRead::InitializeStdConverters();
    StoredTree stored;
    stored.Node(0, "BuildSettings", "Base", -1, 0, 2).Vector(1, "scenes").String(3, "data");
    StreamBytes bytes;
    bytes.Int32(1).Int32(14).Text("Assets/A.oxlen").Zeros(2);
    BuildSettings* read = MakeSettings({});
    EXPECT_EXIT(
        {
            GlobalCallbacks::Get().logCallback.Register(PrintBuildSettingsLog);
            SafeRead(stored, bytes.Take(), [&](SafeBinaryRead& transfer) { read->VirtualRedirectTransfer(transfer); });
        },
        testing::ExitedWithCode(1), "Incompatible build settings\\.");
}
} // namespace
