#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
using profiling::Marker;

// Callbacks, sample begins and sample ends, in order.
std::vector<std::string> s_Events;

void OnPlayerQuit()
{
    s_Events.push_back("quit");
}

void OnPlayerLowMemory()
{
    s_Events.push_back("low memory");
}

void OnPlayerPaused(bool paused)
{
    s_Events.push_back(paused ? "paused" : "resumed");
}

// Removes itself: the array is compacted before the sample ends.
void OnPlayerQuitOnce()
{
    s_Events.push_back("quit once");
    GlobalCallbacks::Get().playerQuit.Unregister(OnPlayerQuitOnce);
}

// A listener with user data also records how many entries that array holds at the event.
void RecordSample(const Marker* marker, uint16_t eventType, uint16_t, const ProfilerMarkerData*, void* userData)
{
    std::string event =
        (eventType == kOxlenProfilerMarkerEventTypeBegin ? "begin " : "end ") + std::string(marker->name);
    if (userData != nullptr)
        event += " with " + std::to_string(static_cast<const CallbackArray*>(userData)->GetNumRegistered());
    s_Events.push_back(event);
}

void InvokePlayerQuit()
{
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerQuit>::Invoke("playerQuit.Invoke");
}

void InvokePlayerLowMemory()
{
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerLowMemory>::Invoke("playerLowMemory.Invoke");
}

void InvokePlayerPaused(bool paused)
{
    profiling::CallbacksProfiler<&GlobalCallbacks::playerPaused> sample("playerPaused.Invoke");
    GlobalCallbacks::Get().playerPaused.Invoke(paused);
}

// Runs the engine's start-up list (which creates the profiler registry) around each test, and
// listens to the samples of the markers it names.
class GlobalCallbacksProfiledTest : public testing::Test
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
        for (Listener& listener : m_Listeners)
            profiling::GetProfilerManagerPtr()->UnregisterMarkerCallback(&listener.node, listener.marker);
        m_Listeners.clear();
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.playerQuit.Unregister(OnPlayerQuit);
        callbacks.playerQuit.Unregister(OnPlayerQuitOnce);
        callbacks.playerLowMemory.Unregister(OnPlayerLowMemory);
        callbacks.playerPaused.Unregister(OnPlayerPaused);
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    }

    // The marker of that name in the callbacks category, with a listener.
    Marker* Listen(const char* name, const CallbackArray* counted = nullptr)
    {
        profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
        Marker* marker = manager->GetOrCreateMarker(profiling::kCallbacksMarkerCategory, name, 0);
        m_Listeners.emplace_back();
        Listener& listener = m_Listeners.back();
        listener.node.function = RecordSample;
        listener.node.userData = const_cast<CallbackArray*>(counted);
        listener.marker = marker;
        manager->RegisterMarkerCallback(&listener.node, marker);
        return marker;
    }

private:
    struct Listener
    {
        Marker::Callback node{};
        Marker* marker = nullptr;
    };
    // Nodes stay where the registry linked them.
    std::list<Listener> m_Listeners;
};

TEST(GlobalCallbacks, InvocationCallsTheMembersCallbacksOnly)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &GlobalCallbacks::Get());
    ASSERT_EQ(profiling::GetProfilerManagerPtr(), nullptr) << "unprofiled without a registry";
    s_Events.clear();
    callbacks.playerQuit.Register(OnPlayerQuit);
    callbacks.playerLowMemory.Register(OnPlayerLowMemory);

    InvokePlayerQuit();
    EXPECT_EQ(s_Events, std::vector<std::string>{"quit"});
    EXPECT_EQ(profiling::CallbacksProfiler<&GlobalCallbacks::playerQuit>::GetMarker("playerQuit.Invoke"), nullptr);

    callbacks.playerQuit.Unregister(OnPlayerQuit);
    callbacks.playerLowMemory.Unregister(OnPlayerLowMemory);
    InvokePlayerQuit();
    EXPECT_EQ(s_Events, std::vector<std::string>{"quit"});
}

TEST_F(GlobalCallbacksProfiledTest, SampleSpansTheCallbacksAndTheCompaction)
{
    Listen("playerQuit.Invoke", &GlobalCallbacks::Get().playerQuit);
    GlobalCallbacks::Get().playerQuit.Register(OnPlayerQuitOnce);
    GlobalCallbacks::Get().playerQuit.Register(OnPlayerQuit);
    InvokePlayerQuit();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"begin playerQuit.Invoke with 2", "quit once", "quit",
                                                  "end playerQuit.Invoke with 1"}));
}

TEST_F(GlobalCallbacksProfiledTest, EachMemberSamplesUnderItsOwnMarker)
{
    Marker* quit = Listen("playerQuit.Invoke");
    Marker* lowMemory = Listen("playerLowMemory.Invoke");
    Marker* paused = Listen("playerPaused.Invoke");
    GlobalCallbacks::Get().playerLowMemory.Register(OnPlayerLowMemory);
    GlobalCallbacks::Get().playerPaused.Register(OnPlayerPaused);

    InvokePlayerLowMemory();
    InvokePlayerPaused(true);
    InvokePlayerQuit();
    EXPECT_EQ(s_Events,
              (std::vector<std::string>{"begin playerLowMemory.Invoke", "low memory", "end playerLowMemory.Invoke",
                                        "begin playerPaused.Invoke", "paused", "end playerPaused.Invoke",
                                        "begin playerQuit.Invoke", "end playerQuit.Invoke"}));

    EXPECT_EQ(profiling::CallbacksProfiler<&GlobalCallbacks::playerQuit>::GetMarker("playerQuit.Invoke"), quit);
    EXPECT_EQ(profiling::CallbacksProfiler<&GlobalCallbacks::playerLowMemory>::GetMarker("playerLowMemory.Invoke"),
              lowMemory);
    EXPECT_EQ(profiling::CallbacksProfiler<&GlobalCallbacks::playerPaused>::GetMarker("playerPaused.Invoke"), paused);
    EXPECT_EQ(paused->categoryId, 20);
}

TEST_F(GlobalCallbacksProfiledTest, ARestartedEngineSamplesUnderItsOwnRegistry)
{
    GlobalCallbacks::Get().playerQuit.Register(OnPlayerQuit);
    InvokePlayerQuit(); // caches this registry's marker

    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    ASSERT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
    InvokePlayerQuit(); // the cached marker was freed with its registry: unprofiled

    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    Listen("playerQuit.Invoke");
    InvokePlayerQuit();
    EXPECT_EQ(s_Events,
              (std::vector<std::string>{"quit", "quit", "begin playerQuit.Invoke", "quit", "end playerQuit.Invoke"}));
}

TEST(GlobalCallbacksProfiled, MarkerOfARegistryMadeOutsideTheEngineIsDroppedWithIt)
{
    s_Events.clear();
    GlobalCallbacks::Get().playerQuit.Register(OnPlayerQuit);
    profiling::ProfilerManager::Initialize();
    InvokePlayerQuit();
    profiling::ProfilerManager::Shutdown();
    InvokePlayerQuit();
    EXPECT_EQ(profiling::CallbacksProfiler<&GlobalCallbacks::playerQuit>::GetMarker("playerQuit.Invoke"), nullptr);
    GlobalCallbacks::Get().playerQuit.Unregister(OnPlayerQuit);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"quit", "quit"}));
}
} // namespace
