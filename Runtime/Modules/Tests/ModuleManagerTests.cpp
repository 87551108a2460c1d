#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Modules/ModuleSpec.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr bool yes = true;
constexpr bool no = false;

// Every test starts with a fresh manager (the start-up list builds it) and ends with the clean-up
// list destroying it, and no module initialised.
class ModuleManagerTest : public testing::Test
{
protected:
    void SetUp() override { RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); }
    void TearDown() override
    {
        ModuleManager::Get().cleanupModules.Invoke();
        gPlayerLoopCallbacks.PostLateUpdate.ExecuteGameCenterCallbacks = nullptr;
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    }
};

TEST_F(ModuleManagerTest, LoadRegistersEveryModuleOnceInTableOrder)
{
    ModuleManager& manager = ModuleManager::Get();
    EXPECT_FALSE(manager.loaded);
    manager.Load();
    manager.Load();
    manager.Load();
    EXPECT_TRUE(manager.loaded);

    // Every module but SharedInternals; 33 have initialise and clean-up functions.
    ASSERT_EQ(manager.moduleSpecs.size(), 62u);
    EXPECT_EQ(manager.registerInternalCalls.GetNumRegistered(), 62u);
    EXPECT_EQ(manager.initializeModules.GetNumRegistered(), 33u);
    EXPECT_EQ(manager.cleanupModules.GetNumRegistered(), 33u);
    EXPECT_EQ(manager.moduleSpecs[0], GetCoreModuleSpec());

    size_t index = 0;
    size_t withLifecycle = 0;
#define OXLEN_MODULE_WITHOUT_REGISTRATION(Module)
#define OXLEN_MODULE(Module, ICalls, InitializeAndCleanup, ...)                                                        \
    EXPECT_EQ(manager.moduleSpecs[index++], Get##Module##ModuleSpec()) << #Module;                                     \
    EXPECT_TRUE(manager.registerInternalCalls.IsRegistered(&RegisterModuleICalls_##Module)) << #Module;                \
    withLifecycle += InitializeAndCleanup;                                                                             \
    OXLEN_EXPECT_LIFECYCLE_##InitializeAndCleanup(Module)
#define OXLEN_EXPECT_LIFECYCLE_yes(Module)                                                                             \
    EXPECT_TRUE(manager.initializeModules.IsRegistered(&InitializeModule_##Module)) << #Module;                        \
    EXPECT_TRUE(manager.cleanupModules.IsRegistered(&CleanupModule_##Module)) << #Module;
#define OXLEN_EXPECT_LIFECYCLE_no(Module)
#include "Runtime/Modules/ModuleTable.def"
#undef OXLEN_MODULE_WITHOUT_REGISTRATION
#undef OXLEN_MODULE
#undef OXLEN_EXPECT_LIFECYCLE_yes
#undef OXLEN_EXPECT_LIFECYCLE_no
    EXPECT_EQ(index, 62u);
    EXPECT_EQ(withLifecycle, 33u);
}

TEST_F(ModuleManagerTest, ModulesWithoutRequirementsHaveNoRequiredComponents)
{
    ModuleManager& manager = ModuleManager::Get();
    manager.Load();
    for (const ModuleSpec* requirements : manager.moduleSpecs)
    {
        ASSERT_NE(requirements, nullptr);
        EXPECT_EQ(requirements->pairs, nullptr);
        EXPECT_EQ(requirements->count, 0u);
    }
}

int s_LoadedCalls = 0;
ModuleManager* s_LoadedManager = nullptr;

void OnModulesLoaded(ModuleManager& manager)
{
    ++s_LoadedCalls;
    s_LoadedManager = &manager;
}

TEST_F(ModuleManagerTest, ModulesLoadedIsRaisedOnceWithTheManager)
{
    s_LoadedCalls = 0;
    ModuleManager& manager = ModuleManager::Get();
    manager.modulesLoaded.Register(OnModulesLoaded);
    manager.Load();
    manager.Load();
    EXPECT_EQ(s_LoadedCalls, 1);
    EXPECT_EQ(s_LoadedManager, &manager);
}

TEST_F(ModuleManagerTest, ManagerDestroyedByTheCleanUpListStartsOverEmpty)
{
    ModuleManager::Get().Load();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();

    ModuleManager& manager = ModuleManager::Get();
    EXPECT_FALSE(manager.loaded);
    EXPECT_EQ(manager.moduleSpecs.size(), 0u);
    EXPECT_EQ(manager.registerInternalCalls.GetNumRegistered(), 0u);
    manager.Load();
    EXPECT_EQ(manager.moduleSpecs.size(), 62u);
    EXPECT_EQ(manager.initializeModules.GetNumRegistered(), 33u);
}

TEST_F(ModuleManagerTest, InitializingTwiceDoesTheWorkOnce)
{
    PlayerLoopCallbacks::UpdateFunction& slot = gPlayerLoopCallbacks.PostLateUpdate.ExecuteGameCenterCallbacks;
    ModuleManager& manager = ModuleManager::Get();
    manager.Load();

    manager.initializeModules.Invoke();
    EXPECT_NE(slot, nullptr);
    slot = nullptr;
    manager.initializeModules.Invoke();
    InitializeModule_GameCenter();
    EXPECT_EQ(slot, nullptr) << "an initialised module does not install its step again";

    manager.cleanupModules.Invoke();
    InitializeModule_GameCenter();
    EXPECT_NE(slot, nullptr) << "clean-up clears the flag, so the next initialisation works again";
}

TEST_F(ModuleManagerTest, CleanupBeforeInitializationDoesNothing)
{
    PlayerLoopCallbacks::UpdateFunction& slot = gPlayerLoopCallbacks.PostLateUpdate.ExecuteGameCenterCallbacks;
    ModuleManager& manager = ModuleManager::Get();
    manager.Load();

    manager.cleanupModules.Invoke();
    CleanupModule_GameCenter();
    EXPECT_EQ(slot, nullptr);
    // Had a clean-up set a flag, this initialisation would be skipped.
    manager.initializeModules.Invoke();
    EXPECT_NE(slot, nullptr);
}
} // namespace
