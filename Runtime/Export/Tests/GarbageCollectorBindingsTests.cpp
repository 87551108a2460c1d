#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Scripting/GarbageCollector.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
using SetModeCall = void(int);
using GetModeCall = int();
using IsIncrementalCall = unsigned char();
using GetTimeSliceCall = unsigned long long();
using SetTimeSliceCall = void(unsigned long long);
using CollectIncrementalCall = unsigned char(unsigned long long);

class GarbageCollectorBindingsTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        GarbageCollector::SetMode(kScriptingGCModeEnabled);
        ExportBindingsTest::TearDown();
    }
};

void SetModeFromScript(int mode)
{
    ScriptCaller::Run([&] { InternalCall<SetModeCall>("OxlenEngine.Scripting.GarbageCollector::SetMode")(mode); });
}

// Made in a frame of its own, so that no reference to the object stays in the caller's.
__attribute__((noinline)) uint64_t TrackUnreachableObject()
{
    return scripting_gchandle_new_weakref(
        scripting_object_new(scripting_class_from_fullname("Game.dll", "Game", "Probe")), false);
}

// Of a batch of unreachable objects, how many the collector has taken (conservative scanning may keep
// a few).
int CollectedOf(const std::vector<uint64_t>& handles)
{
    int collected = 0;
    for (uint64_t handle : handles)
        collected += NatrunBinding::natrun_gchandle_get_target(static_cast<uint32_t>(handle)) == nullptr;
    return collected;
}

TEST_F(GarbageCollectorBindingsTest, ADisabledCollectorFreesNothingUntilEnabled)
{
    SetModeFromScript(kScriptingGCModeDisabled);
    std::vector<uint64_t> handles;
    for (int i = 0; i < 200; ++i)
        handles.push_back(TrackUnreachableObject());
    scripting_gc_collect_unsafe(0);
    EXPECT_EQ(CollectedOf(handles), 0);
    SetModeFromScript(kScriptingGCModeEnabled);
    scripting_gc_collect_unsafe(0);
    EXPECT_GE(CollectedOf(handles), 180);
    for (uint64_t handle : handles)
        scripting_gchandle_free(handle);
}

TEST_F(GarbageCollectorBindingsTest, TheModeReadBackIsTheLastOneSet)
{
    int mode = -1;
    ScriptCaller::Run([&] { mode = InternalCall<GetModeCall>("OxlenEngine.Scripting.GarbageCollector::GetMode")(); });
    EXPECT_EQ(mode, kScriptingGCModeEnabled);
    SetModeFromScript(kScriptingGCModeDisabled);
    // The runtime's own state changes without the remembered mode following it.
    scripting_gc_set_mode(kScriptingGCModeEnabled);
    ScriptCaller::Run([&] { mode = InternalCall<GetModeCall>("OxlenEngine.Scripting.GarbageCollector::GetMode")(); });
    EXPECT_EQ(mode, kScriptingGCModeDisabled);
}

TEST_F(GarbageCollectorBindingsTest, TheTimeSliceIsTheRuntimes)
{
    unsigned long long slice = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<SetTimeSliceCall>(
                          "OxlenEngine.Scripting.GarbageCollector::set_incrementalTimeSliceNanoseconds")(3000000);
                      slice = InternalCall<GetTimeSliceCall>(
                          "OxlenEngine.Scripting.GarbageCollector::get_incrementalTimeSliceNanoseconds")();
                  }),
              "");
    EXPECT_EQ(slice, 3000000u);
    EXPECT_EQ(scripting_gc_get_max_time_slice_ns(), 3000000u);
}

TEST_F(GarbageCollectorBindingsTest, WithoutIncrementalModeNoIncrementalWorkRuns)
{
    unsigned char incremental = 2;
    ScriptCaller::Run(
        [&] {
            incremental =
                InternalCall<IsIncrementalCall>("OxlenEngine.Scripting.GarbageCollector::get_isIncremental")();
        });
    ASSERT_EQ(incremental, 0);
    EXPECT_FALSE(GarbageCollector::CollectIncremental(0));
    EXPECT_FALSE(GarbageCollector::CollectIncremental(1000000));
}

// Incremental mode stays on for the rest of a process: these run in a child of their own.
void CheckIncrementalCollection()
{
    unsigned char more = 2;
    ScriptCaller::Run(
        [&] {
            more =
                InternalCall<CollectIncrementalCall>("OxlenEngine.Scripting.GarbageCollector::CollectIncremental")(0);
        });
    if (more != 1 || !GarbageCollector::GetIncrementalEnabled())
        exit(1);
    GarbageCollector::SetIncrementalTimeSliceNanoseconds(5000000);
    // One step spends a budget of a nanosecond; the slice is restored afterwards.
    GarbageCollector::CollectIncremental(1);
    if (GarbageCollector::GetIncrementalTimeSliceNanoseconds() != 5000000)
        exit(2);
    // A budget of 2^63 or more reads as negative: nothing to do, work may remain.
    if (!GarbageCollector::CollectIncremental(uint64_t(1) << 63))
        exit(3);
    if (GarbageCollector::GetIncrementalTimeSliceNanoseconds() != 5000000)
        exit(4);
    // A generous budget finishes the collection.
    for (int i = 0; i < 1000 && GarbageCollector::CollectIncremental(1000000000); ++i)
    {
    }
    exit(0);
}

TEST_F(GarbageCollectorBindingsTest, IncrementalWorkRunsWithinItsBudget)
{
    EXPECT_EXIT(CheckIncrementalCollection(), testing::ExitedWithCode(0), "");
}

TEST_F(GarbageCollectorBindingsTest, EveryCallIsRefusedOffTheMainThread)
{
    std::string refusal;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            refusal = RunScript(
                [&] {
                    InternalCall<GetTimeSliceCall>(
                        "OxlenEngine.Scripting.GarbageCollector::get_incrementalTimeSliceNanoseconds")();
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(refusal.rfind("OxlenEngine.OxlenException: get_incrementalTimeSliceNanoseconds can only be called from "
                            "the main thread.",
                            0),
              0u)
        << refusal;
}
} // namespace
