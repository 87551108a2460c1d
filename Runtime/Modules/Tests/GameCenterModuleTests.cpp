#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
std::vector<std::string> s_Events;

void RecordSample(const profiling::Marker* marker, uint16_t eventType, uint16_t, const ProfilerMarkerData*, void*)
{
    s_Events.push_back((eventType == kOxlenProfilerMarkerEventTypeBegin ? "begin " : "end ") +
                       std::string(marker->name));
}

// The engine's start-up list creates the profiler registry the step samples into.
class GameCenterModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Events.clear();
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ASSERT_NE(profiling::GetProfilerManagerPtr(), nullptr);
    }
    void TearDown() override
    {
        CleanupModule_GameCenter();
        gPlayerLoopCallbacks.PostLateUpdate.ExecuteGameCenterCallbacks = nullptr;
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    }
};

TEST_F(GameCenterModuleTest, InitializationInstallsTheSampledPlayerLoopStep)
{
    ASSERT_EQ(gPlayerLoopCallbacks.PostLateUpdate.ExecuteGameCenterCallbacks, nullptr);
    InitializeModule_GameCenter();
    PlayerLoopCallbacks::UpdateFunction step = gPlayerLoopCallbacks.PostLateUpdate.ExecuteGameCenterCallbacks;
    ASSERT_NE(step, nullptr);

    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    profiling::Marker* marker =
        manager->GetOrCreateMarker(profiling::kCallbacksMarkerCategory, "PostLateUpdate.ExecuteGameCenterCallbacks", 0);
    profiling::Marker::Callback listener{};
    listener.function = RecordSample;
    manager->RegisterMarkerCallback(&listener, marker);
    step();
    step();
    manager->UnregisterMarkerCallback(&listener, marker);

    EXPECT_EQ(s_Events, (std::vector<std::string>{"begin PostLateUpdate.ExecuteGameCenterCallbacks",
                                                  "end PostLateUpdate.ExecuteGameCenterCallbacks",
                                                  "begin PostLateUpdate.ExecuteGameCenterCallbacks",
                                                  "end PostLateUpdate.ExecuteGameCenterCallbacks"}));
}
} // namespace
