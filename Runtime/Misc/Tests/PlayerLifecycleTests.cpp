// The player's life events without a running game: the pause states and their callbacks, the
// memory level's delivery, the quit's exit code, the destruction order of every object at clean-up
// and the game world's unload before a single scene load.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerMemoryUsage.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerQuit.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerShutdown.h"
#include "Runtime/PreloadManager/SaveAndLoadHelper.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::vector<std::string> g_LifecycleEvents;

void RecordPaused(bool paused)
{
    g_LifecycleEvents.push_back(paused ? "paused" : "resumed");
}
void RecordLowMemory()
{
    g_LifecycleEvents.push_back("low memory");
}
void RecordBeforeCleanupAll()
{
    g_LifecycleEvents.push_back("before all " + std::to_string(BaseClassesTest::RegisteredCount()));
}
void RecordBeforeTemporary()
{
    g_LifecycleEvents.push_back("before temporary");
}
void RecordAfterCleanupAll()
{
    g_LifecycleEvents.push_back("after all " + std::to_string(BaseClassesTest::RegisteredCount()));
}

class PlayerLifecycleTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        g_LifecycleEvents.clear();
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.playerPaused.Register(&RecordPaused);
        callbacks.playerLowMemory.Register(&RecordLowMemory);
        callbacks.shutdownBeforeCleanupAllObjects.Register(&RecordBeforeCleanupAll);
        callbacks.shutdownBeforeCleanupTemporaryObjects.Register(&RecordBeforeTemporary);
        callbacks.shutdownAfterCleanupAllObjects.Register(&RecordAfterCleanupAll);
        SetPlayerPauseDirect(kPlayerRunning);
        NotifyPlayerMemoryUsageIfChanged();
    }
    void TearDown() override
    {
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.playerPaused.Unregister(&RecordPaused);
        callbacks.playerLowMemory.Unregister(&RecordLowMemory);
        callbacks.shutdownBeforeCleanupAllObjects.Unregister(&RecordBeforeCleanupAll);
        callbacks.shutdownBeforeCleanupTemporaryObjects.Unregister(&RecordBeforeTemporary);
        callbacks.shutdownAfterCleanupAllObjects.Unregister(&RecordAfterCleanupAll);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        SetPlayerPauseDirect(kPlayerRunning);
        CoreClassesTest::TearDown();
    }

    template <typename T>
    T* MakeManager(int slot)
    {
        T* manager = Make<T>();
        SetManagerPtrInContext(slot, manager);
        return manager;
    }
    GameObject* MakeWithTransform(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name, true);
        gameObject->AddComponentInternal(Make<Transform>());
        return gameObject;
    }
};

TEST_F(PlayerLifecycleTest, PauseChangesFollowTheirTransitions)
{
    MakeManager<BuildSettings>(ManagerContext::kBuildSettings);
    const struct
    {
        PlayerPause from;
        PlayerPause to;
        PlayerPause result;
        std::vector<std::string> events;
    } cases[] = {
        {kPlayerRunning, kPlayerPaused, kPlayerPaused, {"paused"}},
        {kPlayerPaused, kPlayerRunning, kPlayerRunning, {"resumed"}},
        // A focus pause tells no one; a full pause over it does.
        {kPlayerRunning, kPlayerPausedXRFocus, kPlayerPausedXRFocus, {}},
        {kPlayerPausedXRFocus, kPlayerPaused, kPlayerPaused, {"paused"}},
        {kPlayerPausedXRFocus, kPlayerRunning, kPlayerRunning, {"resumed"}},
        // A focus pause never lowers a full pause; the current state changes nothing.
        {kPlayerPaused, kPlayerPausedXRFocus, kPlayerPaused, {}},
        {kPlayerPaused, kPlayerPaused, kPlayerPaused, {}},
        {kPlayerRunning, kPlayerRunning, kPlayerRunning, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        SetPlayerPauseDirect(c.from);
        g_LifecycleEvents.clear();
        SetPlayerPause(c.to, true);
        EXPECT_EQ(GetPlayerPause(), c.result);
        EXPECT_EQ(g_LifecycleEvents, c.events);
    }
    SetPlayerPauseDirect(kPlayerRunning);
    g_LifecycleEvents.clear();
    SetPlayerPause(kPlayerPaused, false);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_TRUE(g_LifecycleEvents.empty()) << "callbacks only when asked for";
}

TEST_F(PlayerLifecycleTest, PauseAndFocusWaitForTheBuildSettings)
{
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    SetPlayerFocus(false, false);
    EXPECT_TRUE(IsPlayerFocused());
    EXPECT_TRUE(g_LifecycleEvents.empty());
}

TEST_F(PlayerLifecycleTest, EachMemoryLevelChangeIsDeliveredOnce)
{
    UpdateMemoryUsage(4, true);
    UpdateMemoryUsage(4, true);
    NotifyPlayerMemoryUsageIfChanged();
    NotifyPlayerMemoryUsageIfChanged();
    EXPECT_EQ(g_LifecycleEvents, std::vector<std::string>{"low memory"}) << "two warnings, one delivery";
    EXPECT_EQ(GetMemoryUsage(), 4);

    g_LifecycleEvents.clear();
    UpdateMemoryUsage(4, false);
    NotifyPlayerMemoryUsageIfChanged();
    EXPECT_TRUE(g_LifecycleEvents.empty()) << "a simulated level equal to the current one";

    UpdateMemoryUsage(1, false);
    NotifyPlayerMemoryUsageIfChanged();
    EXPECT_EQ(g_LifecycleEvents, std::vector<std::string>{"low memory"}) << "a lower level is a change too";
    EXPECT_EQ(GetMemoryUsage(), 1);
    UpdateMemoryUsage(0, false);
    NotifyPlayerMemoryUsageIfChanged();
}

TEST_F(PlayerLifecycleTest, AQuitKeepsTheExitCodeAScriptAskedFor)
{
    EXPECT_TRUE(NotifyPlayerQuit(false)) << "before start-up";
    MakeManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    InputManager* input = MakeManager<InputManager>(ManagerContext::kInputManager);
    const struct
    {
        int32_t requested;
        bool quit;
        int32_t exitCode;
    } cases[] = {{3, true, 3}, {0, false, 0}, {-7, true, -7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        input->ClearStopAndQuit();
        if (c.quit)
            input->RequestQuit(c.requested);
        EXPECT_TRUE(NotifyPlayerQuit(false));
        EXPECT_TRUE(input->IsQuitRequested());
        EXPECT_EQ(input->GetExitCode(), c.exitCode);
        EXPECT_EQ(GetPlayerQuitExitCode(), c.exitCode);
    }
}

TEST_F(PlayerLifecycleTest, CleaningUpAnEngineThatDidNotStartDoesNothing)
{
    PlayerSettings* settings = MakeManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    EXPECT_TRUE(PlayerCleanup(false));
    EXPECT_TRUE(CleanupEngineGraphics());
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kPlayerSettings), settings);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_TRUE(g_LifecycleEvents.empty());
}

TEST_F(PlayerLifecycleTest, CleanupDestroysEveryObjectButThePlayerSettings)
{
    PlayerSettings* settings = MakeManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    MakeManager<InputManager>(ManagerContext::kInputManager);
    MakeManager<BuildSettings>(ManagerContext::kBuildSettings);
    GameObject* root = MakeWithTransform("Root");
    GameObject* child = MakeWithTransform("Child");
    child->GetTransform()->SetParent(root->GetTransform());
    MakeGameObject("Bare", true);
    Make<TestNamedAsset>();
    ASSERT_EQ(BaseClassesTest::RegisteredCount(), 9u);

    CleanupAllObjects();
    EXPECT_EQ(g_LifecycleEvents, (std::vector<std::string>{"before all 9", "before temporary", "after all 1"}));
    EXPECT_EQ(BaseClassesTest::RegisteredCount(), 1u);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kPlayerSettings), settings);
    for (int slot = 1; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << slot;
}

TEST_F(PlayerLifecycleTest, UnloadingTheGameWorldDestroysItsRootsAndSaysHowLongItTook)
{
    GameObject* root = MakeWithTransform("Root");
    MakeWithTransform("Child")->GetTransform()->SetParent(root->GetTransform());
    MakeWithTransform("Other");
    // The console line goes to standard output.
    testing::internal::CaptureStdout();
    UnloadGameScene();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(output, std::regex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n"))) << output;
    EXPECT_EQ(BaseClassesTest::RegisteredCount(), 0u);
}
} // namespace
