#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class GameManagerTest : public CoreClassesTest
{
};

// The objects of the serialized files the loading tests pretend to have: (path, local id) -> id.
std::map<std::pair<std::string, int64_t>, int32_t> g_FileObjects;

int32_t FileObjectID(const char* path, int64_t localFileID)
{
    const auto found = g_FileObjects.find({path, localFileID});
    return found != g_FileObjects.end() ? found->second : 0;
}

// The managers file holds these objects at local ids 1, 2, ... (null: no object there).
class ManagerLoadingTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        g_FileObjects.clear();
        SetInstanceIDFromPathAndFileIDCallback(&FileObjectID);
    }
    void PutInFile(const char* path, int64_t localFileID, const Object* object)
    {
        g_FileObjects[{path, localFileID}] = object->GetInstanceID();
    }
    static std::string SettingsFailure(const char* className, int slot)
    {
        return "Failed to load " + std::string(className) + " (internal index #" + std::to_string(slot) +
               ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support "
               "versions.";
    }
};

TEST_F(GameManagerTest, RenamingANamedObjectTellsTheProfilerOnlyOfANewName)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    EXPECT_STREQ(asset->GetName(), "");
    MarkerEventRecorder recorder(profiling::g_ObjectSetNameMarker);
    asset->SetName("Rock");
    asset->SetName("Rock");
    asset->SetName("Stone");
    EXPECT_STREQ(asset->GetName(), "Stone");
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].numbers, std::vector<int32_t>{asset->GetInstanceID()});
    EXPECT_EQ(recorder.events[0].texts, std::vector<std::string>{"Rock"});
    EXPECT_EQ(recorder.events[1].texts, std::vector<std::string>{"Stone"});
}

TEST_F(GameManagerTest, ManagersAreNamedAfterTheirClassRegisteredOrNot)
{
    EXPECT_STREQ(Make<TagManager>()->GetName(), "TagManager");
    EXPECT_STREQ(Make<PlayerSettings>()->GetName(), "PlayerSettings");
    // Produced for a loading thread: not registered, so no type index is cached yet.
    Object* unregistered =
        Object::Produce(TypeOf<Object>(), TypeOf<TagManager>(), 4242, kMemBaseObject, kCreateOffMainThread);
    ASSERT_EQ(Object::IDToPointer(4242), nullptr);
    EXPECT_STREQ(unregistered->GetName(), "TagManager");
    DestroySingleObject(unregistered);
}

TEST_F(GameManagerTest, EachSlotIsBoundToTheClassOfItsNameWhereTheBuildHasOne)
{
    const char* const names[] = {"PlayerSettings",
                                 "InputManager",
                                 "TagManager",
                                 "AudioManager",
                                 "ShaderNameRegistry",
                                 "MonoManager",
                                 "GraphicsSettings",
                                 "TimeManager",
                                 "DelayedCallManager",
                                 "PhysicsManager",
                                 "BuildSettings",
                                 "QualitySettings",
                                 "ResourceManager",
                                 "NavMeshProjectSettings",
                                 "Physics2DSettings",
                                 "ClusterInputManager",
                                 "RuntimeInitializeOnLoadManager",
                                 "OxlenConnectSettings",
                                 "StreamingManager",
                                 "VFXManager",
                                 "OcclusionCullingSettings",
                                 "RenderSettings",
                                 "LightmapSettings",
                                 "NavMeshSettings"};
    static_assert(std::size(names) == ManagerContext::kManagerCount);
    EXPECT_EQ(ManagerContext::kGlobalManagerCount, 20);
    EXPECT_EQ(ManagerContext::GetSlotClassName(ManagerContext::kManagerCount), nullptr);
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        EXPECT_STREQ(ManagerContext::GetSlotClassName(slot), names[slot]);
        const Oxlen::Type* expected = slot == 0    ? TypeOf<PlayerSettings>()
                                      : slot == 1  ? TypeOf<InputManager>()
                                      : slot == 2  ? TypeOf<TagManager>()
                                      : slot == 5  ? TypeOf<MonoManager>()
                                      : slot == 6  ? TypeOf<GraphicsSettings>()
                                      : slot == 7  ? TypeOf<TimeManager>()
                                      : slot == 8  ? TypeOf<DelayedCallManager>()
                                      : slot == 10 ? TypeOf<BuildSettings>()
                                      : slot == 11 ? TypeOf<QualitySettings>()
                                      : slot == 12 ? TypeOf<ResourceManager>()
                                      : slot == 16 ? TypeOf<RuntimeInitializeOnLoadManager>()
                                                   : nullptr;
        EXPECT_EQ(context.m_ManagerClasses[slot], expected) << names[slot];
    }

    SetManagerPtrInContext(ManagerContext::kTagManager, Make<TagManager>());
    ManagerContextInitializeClasses();
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager)) << "binding empties every slot";
}

TEST_F(GameManagerTest, ADestroyedManagerLeavesEverySlotThatHeldIt)
{
    TagManager* tags = Make<TagManager>();
    TagManager* other = Make<TagManager>();
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager));
    EXPECT_EQ(GetTagManager(), nullptr);
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    SetManagerPtrInContext(ManagerContext::kTimeManager, tags);
    SetManagerPtrInContext(ManagerContext::kAudioManager, other);
    EXPECT_TRUE(IsManagerContextAvailable(ManagerContext::kTagManager));
    EXPECT_EQ(GetTagManager(), tags);

    DestroySingleObject(tags);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTagManager), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTimeManager), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kAudioManager), other);
}

TEST_F(GameManagerTest, SlotsOutsideTheContextHoldNothing)
{
    LogCapture log;
    log.Expect(LogType_Assert, "Manager context slot out of range");
    TagManager* tags = Make<TagManager>();
    SetManagerPtrInContext(ManagerContext::kManagerCount, tags);
    SetManagerPtrInContext(-1, tags);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kManagerCount), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(-1), nullptr);
    EXPECT_EQ(log.Count(LogType_Assert), 2u);
}

TEST_F(ManagerLoadingTest, LoadManagerFindsTheObjectAtTheSlotsLocalId)
{
    TagManager* tags = Make<TagManager>();
    PutInFile("globalgamemanagers", 3, tags);
    EXPECT_EQ(LoadManager(core::string("globalgamemanagers"), ManagerContext::kTagManager), tags);
    EXPECT_EQ(LoadManager(core::string("globalgamemanagers"), ManagerContext::kInputManager), nullptr);
    EXPECT_EQ(LoadManager(core::string("other"), ManagerContext::kTagManager), nullptr);
}

TEST_F(ManagerLoadingTest, SettingsLoadingStopsAtTheFirstMissingOrMistypedManager)
{
    const core::string path("globalgamemanagers");
    EXPECT_EQ(std::string(PlayerLoadSettingsAndInput(path).c_str()), SettingsFailure("PlayerSettings", 0));

    PlayerSettings* settings = Make<PlayerSettings>();
    PutInFile("globalgamemanagers", 1, settings);
    PutInFile("globalgamemanagers", 2, Make<TagManager>());
    EXPECT_EQ(std::string(PlayerLoadSettingsAndInput(path).c_str()), SettingsFailure("InputManager", 1));
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kPlayerSettings), settings);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kInputManager), nullptr)
        << "a manager of another class stays out of the slot";

    InputManager* input = Make<InputManager>();
    PutInFile("globalgamemanagers", 2, input);
    PutInFile("globalgamemanagers", 11, Make<TagManager>());
    EXPECT_EQ(std::string(PlayerLoadSettingsAndInput(path).c_str()), SettingsFailure("BuildSettings", 10))
        << "a manager of another class fails its slot";
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kInputManager), input);
}

TEST_F(ManagerLoadingTest, GlobalManagersAreLoadedByMaskAndNeedThePreloadData)
{
    TagManager* tags = Make<TagManager>();
    PutInFile("globalgamemanagers", 3, tags);
    PutInFile("globalgamemanagers", 4, Make<TagManager>());
    PutInFile("globalgamemanagers.assets", 1, Make<TagManager>());

    EXPECT_STREQ(PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0).c_str(),
                 "PreloadData is missing. It should always be there.");
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager)) << "a zero mask loads no manager";

    EXPECT_STREQ(PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu).c_str(),
                 "PreloadData is missing. It should always be there.");
    EXPECT_EQ(GetTagManager(), tags);
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kAudioManager)) << "AudioManager is not in this build";
}
} // namespace
