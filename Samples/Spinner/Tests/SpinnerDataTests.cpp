// The Spinner sample's generated data folder read back through the persistent manager: the managers
// of "globalgamemanagers" with the values of their text, and the level's game objects with their
// names, parents and the script's stored fields, which reach its Awake.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
class SpinnerDataTest : public ScriptFileTest
{
protected:
    void SetUp() override
    {
        ScriptFileTest::SetUp();
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        // The files name each other relative to the data folder, which holds the assemblies' folder.
        m_PreviousDirectory =
            GetFileSystem().SetCurrentDirectory(core::string(DeleteLastPathNameComponent(NatrunTestDataFolder())));
    }
    void TearDown() override
    {
        GetFileSystem().SetCurrentDirectory(m_PreviousDirectory);
        ScriptFileTest::TearDown();
    }

    static void LoadSettingsAndManagers()
    {
        EXPECT_STREQ(PlayerLoadSettingsAndInput("globalgamemanagers").c_str(), "");
        const unsigned managers = 1u << ManagerContext::kMonoManager | 1u << ManagerContext::kTimeManager |
                                  1u << ManagerContext::kResourceManager;
        // The objects of the managers' preload data are loaded here as start-up will load them.
        EXPECT_STREQ(PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", managers).c_str(), "");
        PreloadData* preload =
            dynamic_cast<PreloadData*>(InstanceIDToObject(GetInstanceIDFromPathAndFileID("globalgamemanagers.assets", 1)));
        ASSERT_NE(preload, nullptr);
        for (const PPtr<Object>& asset : preload->m_Assets)
            ASSERT_NE(InstanceIDToObject(asset.GetInstanceID()), nullptr);
    }
    static void LoadCompletely(const char* path)
    {
        LoadProgress progress(nullptr, 1.0f, 0.0f);
        EXPECT_EQ(GetPersistentManager().LoadFileCompletelyThreaded(path, nullptr, nullptr, -1,
                                                                    PersistentManager::kLoadFlagPreallocateIDs,
                                                                    progress, PersistentManager::kLockFlagNone),
                  0);
        GetPersistentManager().IntegrateAllThreadedObjects();
    }

    static std::vector<GameObject*> LoadedGameObjects()
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<GameObject>(), found, true);
        std::vector<GameObject*> gameObjects;
        for (Object* object : found)
            gameObjects.push_back(static_cast<GameObject*>(object));
        return gameObjects;
    }
    static GameObject* Named(const std::vector<GameObject*>& gameObjects, const char* name)
    {
        for (GameObject* gameObject : gameObjects)
        {
            if (strcmp(gameObject->GetName(), name) == 0)
                return gameObject;
        }
        return nullptr;
    }

private:
    core::string m_PreviousDirectory;
};

TEST_F(SpinnerDataTest, TheGlobalManagersHoldTheValuesOfTheirText)
{
    LoadSettingsAndManagers();
    ASSERT_NE(GetPlayerSettingsPtr(), nullptr);
    EXPECT_EQ(GetPlayerSettings().productName, "Spinner");
    EXPECT_FALSE(GetPlayerSettingsRunInBackground());
    ASSERT_NE(GetBuildSettingsPtr(), nullptr);
    EXPECT_EQ(GetBuildSettings().m_Version, "5.0.0a1");
    ASSERT_EQ(GetBuildSettings().scenes.size(), 1u);
    EXPECT_EQ(GetBuildSettings().scenes[0], "Assets/Scenes/Main.oxlen");
    EXPECT_EQ(GetBuildSettings().GetScenePathName(0), "level0");
    ASSERT_NE(GetQualitySettingsPtr(), nullptr);
    EXPECT_EQ(GetQualitySettings().GetCurrent().vSyncCount, 1);
    ASSERT_NE(GetTimeManagerPtr(), nullptr);
    EXPECT_FLOAT_EQ(GetTimeManager().GetFixedDeltaTime(), 0.02f);
    ASSERT_NE(GetMonoManagerPtr(), nullptr);

    ResourceManager* resources = GetResourceManagerPtr();
    ASSERT_NE(resources, nullptr);
    const ResourceManager::Range config = resources->GetPathRange(core::string("Spinner/Config"));
    ASSERT_NE(config.first, config.second);
    TextAsset* text = dynamic_cast<TextAsset*>(InstanceIDToObject(config.first->second.GetInstanceID()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "speed=90 arm=2");
    EXPECT_EQ(GetPersistentManager().GetPathName(text->GetInstanceID()), "sharedassets0.assets");
}

TEST_F(SpinnerDataTest, TheLevelHoldsTheSpinnerItsArmAndTheSun)
{
    LoadSettingsAndManagers();
    testing::internal::CaptureStdout();
    LoadCompletely("level0");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Spinner: Awake speed=90 arm=Arm quitAtFrame=0 quitCode=0"), std::string::npos) << output;

    const std::vector<GameObject*> gameObjects = LoadedGameObjects();
    EXPECT_EQ(gameObjects.size(), 3u);
    GameObject* spinner = Named(gameObjects, "Spinner");
    GameObject* arm = Named(gameObjects, "Arm");
    GameObject* sun = Named(gameObjects, "Sun");
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(sun, nullptr);
    int roots = 0;
    for (GameObject* gameObject : gameObjects)
        roots += gameObject->GetTransform()->GetParent() == nullptr ? 1 : 0;
    EXPECT_EQ(roots, 2);
    EXPECT_EQ(arm->GetTransform()->GetParent(), spinner->GetTransform());
    EXPECT_EQ(arm->GetTransform()->GetLocalPosition(), Vector3f(2, 0, 0));

    DuviZaderadir* script = dynamic_cast<DuviZaderadir*>(spinner->QueryComponentByType(TypeOf<DuviZaderadir>()));
    ASSERT_NE(script, nullptr);
    ScriptingObjectPtr instance = script->GetManagedInstance();
    ASSERT_TRUE(instance);
    auto field = [&](const char* name)
    {
        ScriptingFieldPtr found = scripting_class_get_field_from_name(scripting_object_get_class(instance), name);
        return reinterpret_cast<char*>(instance.GetBackendPointer()) + scripting_field_get_offset(found);
    };
    EXPECT_FLOAT_EQ(*reinterpret_cast<float*>(field("speed")), 90.0f);
    EXPECT_EQ(*reinterpret_cast<NatrunObject**>(field("arm")),
              Scripting::ScriptingWrapperFor(arm->GetTransform()).GetBackendPointer());
    EXPECT_EQ(*reinterpret_cast<int32_t*>(field("quitAtFrame")), 0);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(field("quitCode")), 0);
}
} // namespace
