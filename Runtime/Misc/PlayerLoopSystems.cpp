// The loops' buffers: the default loop, the two custom buffers that alternate so that the buffer
// being filled is never the one being run, and the current and pending roots.
#include <string_view>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopInternal.h"
#include "Runtime/Misc/PlayerLoopState.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
typedef dynamic_array<NativePlayerLoopSystem> PlayerLoopSystems;

PlayerLoopSystems s_DefaultLoop(kMemDefault);
PlayerLoopSystems s_CustomLoops[2] = {PlayerLoopSystems(kMemDefault), PlayerLoopSystems(kMemDefault)};
// The custom buffer that receives the next custom loop; never the running one.
int s_ActiveBuffer = 0;
NativePlayerLoopSystem* s_CurrentLoop = nullptr;
NativePlayerLoopSystem* s_PendingLoop = nullptr;
bool s_CustomLoopSet = false;

profiling::Marker s_InitializeDefaultPlayerLoopMarker(profiling::kProfilerCategoryPlayerLoop,
                                                      "InitializeDefaultPlayerLoop", 0);

void FreeSystems(PlayerLoopSystems& systems)
{
    for (NativePlayerLoopSystem& system : systems)
    {
        if (system.updateDelegate.HasTarget())
            system.updateDelegate.ReleaseAndClear();
    }
    systems.clear_dealloc();
}

NativePlayerLoopSystem* RootOf(PlayerLoopSystems& systems)
{
    return systems.empty() ? nullptr : systems.data();
}

PlayerLoopSystemInternal ToInternal(const NativePlayerLoopSystem& system, bool withDelegate)
{
    PlayerLoopSystemInternal entry;
    entry.type = system.type;
    if (withDelegate && system.updateDelegate.HasTarget())
        entry.updateDelegate = system.updateDelegate.Resolve();
    entry.updateFunction = system.updateFunction;
    entry.loopConditionFunction = system.loopConditionFunction;
    entry.numSubSystems = int32_t(system.numSubSystems);
    return entry;
}

// The entries form one pre-order tree: the root spans them all and every record's descendants lie
// within its parent's. Functions are step slots, conditions the fixed-update condition.
bool ValidateSystems(const PlayerLoopSystemInternal* systems, size_t count, core::string& error)
{
    // The index of the last record of each open ancestor, innermost last.
    dynamic_array<size_t> ends(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const PlayerLoopSystemInternal& system = systems[i];
        if (system.numSubSystems < 0)
        {
            error = Format("entry %zu has a negative number of sub-systems (%d)", i, system.numSubSystems);
            return false;
        }
        while (!ends.empty() && ends.back() < i)
            ends.pop_back();
        const size_t end = i + size_t(system.numSubSystems);
        if (i == 0 && end != count - 1)
        {
            error = Format("the root entry counts %d sub-systems but %zu entries follow it", system.numSubSystems,
                           count - 1);
            return false;
        }
        if (i > 0 && end > ends.back())
        {
            error = Format("entry %zu counts %d sub-systems, more than its parent holds", i, system.numSubSystems);
            return false;
        }
        ends.push_back(end);
        if (system.updateFunction != nullptr && !PlayerLoopCallbacks::IsStepSlot(system.updateFunction))
        {
            error = Format("entry %zu has an update function that is not a native step of the default loop", i);
            return false;
        }
        if (system.loopConditionFunction != nullptr && system.loopConditionFunction != &FixedUpdateCondition)
        {
            error = Format("entry %zu has a loop condition that is not one of the default loop", i);
            return false;
        }
    }
    return true;
}
} // namespace

void PlayerLoopCallbacks::InitializeScriptingClasses()
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    size_t index = 0;
#define OXLEN_PLAYER_LOOP_PHASE(Phase, member)
#define OXLEN_PLAYER_LOOP_STEP(Phase, member, Step) gPlayerLoopCallbacks.stepTypes[index++] = classes.member##Step;
#define OXLEN_PLAYER_LOOP_PHASE_END(Phase)
#include "Runtime/Core/Callbacks/PlayerLoopSteps.def"
#undef OXLEN_PLAYER_LOOP_PHASE
#undef OXLEN_PLAYER_LOOP_STEP
#undef OXLEN_PLAYER_LOOP_PHASE_END
}

bool CheckPlayerLoopScriptingClasses()
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    const char* missing = nullptr;
#define OXLEN_PLAYER_LOOP_PHASE(Phase, member)                                                                         \
    if (missing == nullptr && classes.member == nullptr)                                                               \
        missing = #Phase;
#define OXLEN_PLAYER_LOOP_STEP(Phase, member, Step)                                                                    \
    if (missing == nullptr && classes.member##Step == nullptr)                                                         \
        missing = #Phase "/" #Step;
#define OXLEN_PLAYER_LOOP_PHASE_END(Phase)
#include "Runtime/Core/Callbacks/PlayerLoopSteps.def"
#undef OXLEN_PLAYER_LOOP_PHASE
#undef OXLEN_PLAYER_LOOP_STEP
#undef OXLEN_PLAYER_LOOP_PHASE_END
    if (missing == nullptr)
        return true;
    ErrorString(Format("The player loop cannot run: the class OxlenEngine.PlayerLoop.%s is missing from "
                       "OxlenEngine.CoreModule.dll",
                       missing)
                    .c_str());
    return false;
}

void UpdateDefaultPlayerLoop()
{
    PlayerLoopCallbacks::InitializeScriptingClasses();
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    NativePlayerLoopSystem* records = s_DefaultLoop.data();
    records[0].numSubSystems = kDefaultPlayerLoopRecordCount - 1;
    size_t record = 1;
    size_t step = 0;
    NativePlayerLoopSystem* phase = nullptr;
#define OXLEN_PLAYER_LOOP_PHASE(Phase, member)                                                                         \
    phase = &records[record++];                                                                                        \
    phase->type = classes.member;                                                                                      \
    phase->updateFunction = nullptr;                                                                                   \
    phase->numSubSystems = 0;                                                                                          \
    phase->loopConditionFunction = std::string_view(#Phase) == "FixedUpdate" ? &FixedUpdateCondition : nullptr;
#define OXLEN_PLAYER_LOOP_STEP(Phase, member, Step)                                                                    \
    records[record].type = gPlayerLoopCallbacks.stepTypes[step];                                                       \
    records[record++].updateFunction = PlayerLoopCallbacks::GetStepSlot(step++);                                       \
    ++phase->numSubSystems;
#define OXLEN_PLAYER_LOOP_PHASE_END(Phase)
#include "Runtime/Core/Callbacks/PlayerLoopSteps.def"
#undef OXLEN_PLAYER_LOOP_PHASE
#undef OXLEN_PLAYER_LOOP_STEP
#undef OXLEN_PLAYER_LOOP_PHASE_END
}

void InitDefaultPlayerLoop()
{
    ProfilerMarkerScope sample(s_InitializeDefaultPlayerLoopMarker);
    s_DefaultLoop.resize_initialized(kDefaultPlayerLoopRecordCount);
    UpdateDefaultPlayerLoop();
    // A custom loop made current before the default one was built keeps running.
    if (s_CurrentLoop == nullptr)
        s_CurrentLoop = RootOf(s_DefaultLoop);
    CallbackArray& playerQuit = GlobalCallbacks::Get().playerQuit;
    if (!playerQuit.IsRegistered(&ResetDefaultPlayerLoop))
        playerQuit.Register(&ResetDefaultPlayerLoop);
}

void ResetDefaultPlayerLoop()
{
    // The running custom buffer, if any, is freed when the default loop replaces it: a delegate of
    // the running loop may reset.
    FreeSystems(s_CustomLoops[s_ActiveBuffer]);
    s_CustomLoopSet = false;
    s_PendingLoop = RootOf(s_DefaultLoop);
}

void SwapInPendingPlayerLoop()
{
    if (s_PendingLoop == nullptr)
        return;
    s_ActiveBuffer ^= 1;
    FreeSystems(s_CustomLoops[s_ActiveBuffer]);
    s_CurrentLoop = s_PendingLoop;
    s_PendingLoop = nullptr;
}

void PlayerLoopCleanup()
{
    FreeSystems(s_DefaultLoop);
    FreeSystems(s_CustomLoops[0]);
    FreeSystems(s_CustomLoops[1]);
    s_CurrentLoop = nullptr;
    s_PendingLoop = nullptr;
    s_CustomLoopSet = false;
    s_ActiveBuffer = 0;
    ClearStopRenderingReasons();
    GlobalCallbacks::Get().playerQuit.Unregister(&ResetDefaultPlayerLoop);
}

NativePlayerLoopSystem* GetCurrentPlayerLoop()
{
    return s_CurrentLoop;
}

NativePlayerLoopSystem* GetPendingPlayerLoop()
{
    return s_PendingLoop;
}

NativePlayerLoopSystem* GetDefaultPlayerLoop()
{
    return RootOf(s_DefaultLoop);
}

bool IsCustomPlayerLoopSet()
{
    return s_CustomLoopSet;
}

void GetDefaultPlayerLoopInternal(PlayerLoopSystemsInternal& out)
{
    if (s_DefaultLoop.empty())
        InitDefaultPlayerLoop();
    else
        UpdateDefaultPlayerLoop();
    out.reserve(out.size() + s_DefaultLoop.size());
    for (const NativePlayerLoopSystem& system : s_DefaultLoop)
        out.push_back(ToInternal(system, false));
}

void GetCurrentPlayerLoopInternal(PlayerLoopSystemsInternal& out)
{
    NativePlayerLoopSystem* loop = s_PendingLoop != nullptr ? s_PendingLoop : s_CurrentLoop;
    if (s_CustomLoopSet && loop != nullptr)
        ExtractPlayerLoop(out, *loop, true);
    else
        GetDefaultPlayerLoopInternal(out);
}

void ExtractPlayerLoop(PlayerLoopSystemsInternal& out, const NativePlayerLoopSystem& system, bool includeSelf)
{
    if (includeSelf)
        out.push_back(ToInternal(system, true));
    const NativePlayerLoopSystem* below = &system + 1;
    for (uint64_t i = 0; i < system.numSubSystems; ++i)
        out.push_back(ToInternal(below[i], true));
}

bool SetPlayerLoopInternal(const PlayerLoopSystemInternal* systems, size_t count, core::string& error)
{
    // Records run unchecked: a loop whose counts overrun it, or whose functions are not the engine's,
    // would read past its buffer or call arbitrary addresses.
    if (!ValidateSystems(systems, count, error))
        return false;
    PlayerLoopSystems& buffer = s_CustomLoops[s_ActiveBuffer];
    FreeSystems(buffer);
    buffer.resize_initialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        const PlayerLoopSystemInternal& entry = systems[i];
        NativePlayerLoopSystem& system = buffer[i];
        if (entry.type != nullptr)
            system.name = scripting_class_get_name(entry.type);
        system.type = entry.type;
        if (entry.updateDelegate)
        {
            system.updateDelegate.AcquireStrong(entry.updateDelegate);
            system.invokeMethod =
                scripting_class_get_method_from_name(scripting_object_get_class(entry.updateDelegate), "Invoke", -1);
        }
        system.updateFunction = entry.updateFunction;
        system.loopConditionFunction = entry.loopConditionFunction;
        system.numSubSystems = uint64_t(entry.numSubSystems);
    }
    s_CustomLoopSet = true;
    s_PendingLoop = RootOf(buffer);
    return true;
}
