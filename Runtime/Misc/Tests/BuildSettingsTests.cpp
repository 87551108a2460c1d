#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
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

TEST_F(BuildSettingsTest, ScenesAreFoundByFileNameFullPathOrDisplayPath)
{
    BuildSettings* settings = MakeSettings({"Assets/Scenes/Main.oxlen", "Assets/Levels/main.oxlen"});
    const std::pair<const char*, int32_t> cases[] = {
        {"MAIN", 0}, {"Scenes/Main", 0}, {"assets/scenes/main.oxlen", 0}, {"Levels/Main", 1}, {"Other", -1},
        {"Main.oxlen", -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(settings->GetSceneIndex(core::string(name)), index) << name;
}

TEST_F(BuildSettingsTest, DisplayPathsDropTheAssetsFolderAndTheExtension)
{
    EXPECT_EQ(BuildSettings::ConvertScenePathToDisplayScenePath("Assets/Scenes/Main.oxlen"), "Scenes/Main");
    EXPECT_EQ(BuildSettings::ConvertScenePathToDisplayScenePath("Packages/X/Y.oxlen"), "Packages/X/Y");
    BuildSettings* settings = MakeSettings({});
    EXPECT_EQ(settings->ConvertDisplayScenePathToScenePath("Assets/A.OXLEN"), "Assets/A.OXLEN");
    EXPECT_EQ(settings->ConvertDisplayScenePathToScenePath("A"), "Assets/A.oxlen");
}

TEST_F(BuildSettingsTest, LevelFilesAreNamedByBuildIndex)
{
    BuildSettings* settings = MakeSettings({"Assets/A.oxlen", "Assets/B.oxlen", "Assets/C.oxlen"});
    EXPECT_EQ(settings->GetScenePathName(2), "level2");
    EXPECT_EQ(settings->GetScenePathName(3), "");
    EXPECT_EQ(settings->GetScenePathName(-1), "");
    core::string first("unchanged");
    EXPECT_TRUE(settings->GetPlayerFirstScene(first));
    EXPECT_EQ(first, "Assets/A.oxlen");
    first = "unchanged";
    EXPECT_FALSE(MakeSettings({})->GetPlayerFirstScene(first));
    EXPECT_EQ(first, "unchanged");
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

TEST_F(BuildSettingsTest, DataOfAVersionBeforeFiveIsAccepted)
{
    BuildSettings* written = MakeSettings({"Assets/A.oxlen"});
    BuildSettings* read = MakeSettings({});
    ReadBackWithVersion(*written, *read, "5.0.0a1");
    EXPECT_EQ(read->m_Version, "5.0.0a1");
    ASSERT_EQ(read->scenes.size(), 1u);
    EXPECT_EQ(read->scenes[0], "Assets/A.oxlen");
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
} // namespace
