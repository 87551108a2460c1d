#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"

namespace
{
int s_QuitCalls = 0;
int s_LowMemoryCalls = 0;

void OnPlayerQuit()
{
    ++s_QuitCalls;
}

void OnPlayerLowMemory()
{
    ++s_LowMemoryCalls;
}

TEST(GlobalCallbacks, ProfiledInvocationCallsTheMembersCallbacksOnly)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &GlobalCallbacks::Get());
    s_QuitCalls = 0;
    s_LowMemoryCalls = 0;
    callbacks.playerQuit.Register(OnPlayerQuit);
    callbacks.playerLowMemory.Register(OnPlayerLowMemory);

    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerQuit>::Invoke("playerQuit.Invoke");
    EXPECT_EQ(s_QuitCalls, 1);
    EXPECT_EQ(s_LowMemoryCalls, 0);

    callbacks.playerQuit.Unregister(OnPlayerQuit);
    callbacks.playerLowMemory.Unregister(OnPlayerLowMemory);
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerQuit>::Invoke("playerQuit.Invoke");
    EXPECT_EQ(s_QuitCalls, 1);
}

TEST(GlobalCallbacks, EachMemberSamplesUnderItsOwnMarker)
{
    // Without a registry nothing is sampled.
    EXPECT_EQ(profiling::CallbacksProfiler<&GlobalCallbacks::resetTime>::GetMarker("resetTime.Invoke"), nullptr);

    profiling::ProfilerManager::Initialize();
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerLowMemory>::Invoke("playerLowMemory.Invoke");
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::resetTime>::Invoke("resetTime.Invoke");

    profiling::Marker* lowMemory =
        profiling::CallbacksProfiler<&GlobalCallbacks::playerLowMemory>::GetMarker("playerLowMemory.Invoke");
    profiling::Marker* resetTime =
        profiling::CallbacksProfiler<&GlobalCallbacks::resetTime>::GetMarker("resetTime.Invoke");
    ASSERT_NE(lowMemory, nullptr);
    EXPECT_NE(lowMemory, resetTime);
    EXPECT_EQ(lowMemory, profiling::GetProfilerManagerPtr()->GetMarker("playerLowMemory.Invoke"));
    EXPECT_STREQ(resetTime->name, "resetTime.Invoke");
    EXPECT_EQ(lowMemory->categoryId, profiling::kCallbacksMarkerCategory);
    EXPECT_EQ(profiling::kCallbacksMarkerCategory, 20);
    profiling::ProfilerManager::Shutdown();
}
} // namespace
