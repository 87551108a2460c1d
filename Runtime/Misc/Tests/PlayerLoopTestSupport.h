#pragma once
// Shared by the player-loop tests: the running runtime with the core module's phase and step
// classes, every step slot empty at the start and the end of a test, slots that record their loop
// index when they run, and custom loops written as (class, slot, count) entries.
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopInternal.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

// The loop indices of the recording slots that ran, in order.
inline std::vector<size_t> g_PlayerLoopStepRuns;

template <size_t Index>
void RecordPlayerLoopStep()
{
    g_PlayerLoopStepRuns.push_back(Index);
}

template <size_t... Index>
void FillRecordingSlots(std::index_sequence<Index...>)
{
    ((*PlayerLoopCallbacks::GetStepSlot(Index) = &RecordPlayerLoopStep<Index>), ...);
}

// The loop index of a step by its sample name, "Phase.Step".
inline size_t PlayerLoopStepIndex(const char* sampleName)
{
    for (size_t i = 0; i < PlayerLoopCallbacks::kStepCount; ++i)
    {
        if (std::strcmp(PlayerLoopCallbacks::GetStepSampleName(i), sampleName) == 0)
            return i;
    }
    ADD_FAILURE() << "no step " << sampleName;
    return 0;
}

class PlayerLoopTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        EmptySlots();
        g_PlayerLoopStepRuns.clear();
        g_BehaviourEvents.clear();
    }
    void TearDown() override
    {
        PlayerLoopCleanup();
        EmptySlots();
        ScriptingManagerTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterOxlenClass<TestBehaviour>("Test"); }

    static void EmptySlots()
    {
        for (size_t i = 0; i < PlayerLoopCallbacks::kStepCount; ++i)
            *PlayerLoopCallbacks::GetStepSlot(i) = nullptr;
    }
    static void FillAllSlotsWithRecorders()
    {
        FillRecordingSlots(std::make_index_sequence<PlayerLoopCallbacks::kStepCount>());
    }
    // One frame as the host runs it.
    static std::vector<size_t> RunFrame()
    {
        g_PlayerLoopStepRuns.clear();
        ExecuteTimeUpdate();
        PlayerLoop();
        return g_PlayerLoopStepRuns;
    }

    // Entries of a custom loop: a group of a phase class, or a step slot by its sample name.
    static PlayerLoopSystemInternal Group(ScriptingClassPtr type, int32_t numSubSystems)
    {
        PlayerLoopSystemInternal entry;
        entry.type = type;
        entry.numSubSystems = numSubSystems;
        return entry;
    }
    static PlayerLoopSystemInternal Step(const char* sampleName)
    {
        const size_t index = PlayerLoopStepIndex(sampleName);
        PlayerLoopSystemInternal entry;
        entry.type = gPlayerLoopCallbacks.stepTypes[index];
        entry.updateFunction = PlayerLoopCallbacks::GetStepSlot(index);
        return entry;
    }
    static bool SetLoop(const std::vector<PlayerLoopSystemInternal>& entries)
    {
        core::string error;
        const bool set = SetPlayerLoopInternal(entries.data(), entries.size(), error);
        EXPECT_EQ(set, error.empty()) << error.c_str();
        return set;
    }
    static CoreScriptingClasses& Classes() { return GetCoreScriptingClasses(); }
};
