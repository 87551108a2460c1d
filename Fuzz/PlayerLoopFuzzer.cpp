// A player loop that a script hands to SetPlayerLoopInternal. Each 5 bytes make one entry: its class
// (none, a phase or a step class), its update function (none, a step slot, or an address that is
// no slot), its loop condition (none, the fixed-update condition, or a foreign function) and its
// count of sub-systems (16 bits, signed). The loop must be refused or run: an accepted one runs a
// frame, and every step it calls must be one of its own slots, each call counted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ManagedFuzzWorld.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopInternal.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

namespace
{
size_t g_StepCalls = 0;

void CountStep()
{
    ++g_StepCalls;
}

bool ForeignCondition()
{
    fuzzing::Fail();
}

PlayerLoopCallbacks::UpdateFunction g_ForeignSlot = &CountStep;

ScriptingClassPtr EntryClass(uint8_t kind)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    const ScriptingClassPtr phases[] = {classes.timeUpdate,  classes.initialization, classes.earlyUpdate,
                                        classes.fixedUpdate, classes.preUpdate,      classes.update,
                                        classes.preLateUpdate, classes.postLateUpdate};
    if (kind < 8)
        return nullptr;
    if (kind < 16)
        return phases[kind - 8];
    return gPlayerLoopCallbacks.stepTypes[kind % PlayerLoopCallbacks::kStepCount];
}

PlayerLoopCallbacks::UpdateFunction* EntryFunction(uint8_t kind)
{
    if (kind < 64)
        return nullptr;
    if (kind < 250)
        return PlayerLoopCallbacks::GetStepSlot(kind % PlayerLoopCallbacks::kStepCount);
    // An address one byte into a slot, or a slot of no table.
    if (kind == 250)
        return reinterpret_cast<PlayerLoopCallbacks::UpdateFunction*>(
            reinterpret_cast<char*>(PlayerLoopCallbacks::GetStepSlot(0)) + 1);
    return &g_ForeignSlot;
}

PlayerLoopConditionFunction EntryCondition(uint8_t kind)
{
    if (kind < 200)
        return nullptr;
    return kind < 254 ? &FixedUpdateCondition : &ForeignCondition;
}

void Start()
{
    fuzzing::SilenceEngineLog();
    fuzzing::StartManagedWorld();
    PlayerLoopCallbacks::InitializeScriptingClasses();
    for (size_t i = 0; i < PlayerLoopCallbacks::kStepCount; ++i)
        *PlayerLoopCallbacks::GetStepSlot(i) = &CountStep;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (Start(), true);
    static_cast<void>(started);
    constexpr size_t kEntryBytes = 5;
    std::vector<PlayerLoopSystemInternal> entries(size / kEntryBytes);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint8_t* bytes = data + i * kEntryBytes;
        PlayerLoopSystemInternal& entry = entries[i];
        entry.type = EntryClass(bytes[0]);
        entry.updateFunction = EntryFunction(bytes[1]);
        entry.loopConditionFunction = EntryCondition(bytes[2]);
        entry.numSubSystems = int16_t(uint16_t(bytes[3]) | uint16_t(bytes[4]) << 8);
    }
    core::string error;
    const bool accepted = SetPlayerLoopInternal(entries.data(), entries.size(), error);
    fuzzing::Check(accepted == error.empty());
    // The frame runs what was accepted, or the loop that was running: each record at most once per
    // pass, and no fixed step is due without a time manager. A TimeUpdate record that is also a step
    // has its descendants run by both passes: by the time update as its group, and by the loop as
    // the step's siblings.
    g_StepCalls = 0;
    ExecuteTimeUpdate();
    const size_t timeUpdateCalls = g_StepCalls;
    g_StepCalls = 0;
    PlayerLoop();
    const NativePlayerLoopSystem* current = GetCurrentPlayerLoop();
    fuzzing::Check(current != nullptr && timeUpdateCalls <= current->numSubSystems &&
                   g_StepCalls <= current->numSubSystems);
    return 0;
}
