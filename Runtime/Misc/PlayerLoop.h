#pragma once
// The player loop: the ordered tree of systems one frame runs. A loop is a flat array of records in
// pre-order (record 0 the root, each record's descendants right after it), whose steps are native
// slots of gPlayerLoopCallbacks or managed delegates. The default loop is built from the step table
// on first need; a script may replace it, and the replacement becomes current at the next
// TimeUpdate, never in the middle of a frame. Beside it the per-frame state other steps consult.
// Main thread only.
#include <cstdint>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

typedef bool (*PlayerLoopConditionFunction)();

// One record of a loop. The buffer that holds a record releases its delegate handle.
struct NativePlayerLoopSystem
{
    // The class name of the record's managed type, for records of a custom loop; the sample name of
    // a delegate.
    core::string name;
    // All descendants, not only the children.
    uint64_t numSubSystems = 0;
    ScriptingClassPtr type = nullptr;
    ScriptingGCHandle updateDelegate;
    ScriptingMethodPtr invokeMethod = nullptr;
    PlayerLoopCallbacks::UpdateFunction* updateFunction = nullptr;
    PlayerLoopConditionFunction loopConditionFunction = nullptr;
};

// The number of records of the default loop: the root, 8 phases and their steps.
inline constexpr uint64_t kDefaultPlayerLoopRecordCount = 130;

// One frame except the TimeUpdate phase; a call from inside the loop is refused with an error.
void PlayerLoop();
// Makes a pending loop current, then runs the TimeUpdate phase of the current loop.
void ExecuteTimeUpdate();
// Runs the records below `system`, repeated while its loop condition holds.
void ExecutePlayerLoop(NativePlayerLoopSystem* system);
// The FixedUpdate phase's condition: true while a further fixed step is due (each true call
// advances the fixed clock by one step).
bool FixedUpdateCondition();

// Sizes the default loop, fills it, makes it current and resets to it when the player quits.
void InitDefaultPlayerLoop();
// Rewrites the default loop's types, slots, conditions and counts; can run at any time.
void UpdateDefaultPlayerLoop();
// Drops the custom loops; the default loop takes effect at the next TimeUpdate.
void ResetDefaultPlayerLoop();
// Runtime clean-up: frees every loop and clears the loop state.
void PlayerLoopCleanup();

// Start-up check: every phase and step class of the default loop must exist in the core module.
// Reports a start-up error naming the first missing class and returns false otherwise: without
// them every phase type is null, equal to the missing TimeUpdate class, and no phase would run.
bool CheckPlayerLoopScriptingClasses();

// The loops for inspection: the running loop's root (null before the first one is built), the
// pending one (null when none) and the default loop's root (null before it is built).
NativePlayerLoopSystem* GetCurrentPlayerLoop();
NativePlayerLoopSystem* GetPendingPlayerLoop();
NativePlayerLoopSystem* GetDefaultPlayerLoop();
// Whether a custom loop was set and not reset.
bool IsCustomPlayerLoopSet();

// Per-frame state.
bool IsWorldPlayingThisFrame();
// True when no reason stops this frame's rendering.
bool NeedToPerformRendering();
bool NeedToPerformPresent();
bool IsFirstFrame();
void SetIsFirstFrame(bool firstFrame);
bool HasFrameToPresent();
void SetHasFrameToPresent(bool hasFrame);

// The stop-rendering reasons: bit 0 is set on frames that on-demand rendering skips.
enum StopRenderingReason : uint32_t
{
    kStopRenderingOnDemand = 1u << 0,
};
uint32_t GetStopRenderingReasons();
// The reasons for a frame: with stereo XR rendering every frame renders; otherwise bit 0 is set
// unless (frame count + 1) is a multiple of the render interval (an interval below 1 counts as 1).
// The other bits are kept.
uint32_t UpdateOnDemandRenderingReason(uint32_t reasons, uint64_t frameCount, int renderFrameInterval,
                                       bool xrStereoRendering);

// The pause state: 0 running, 1 paused because the XR application lost focus, 2 paused.
typedef int32_t PlayerPause;
enum : PlayerPause
{
    kPlayerRunning = 0,
    kPlayerPausedXRFocus = 1,
    kPlayerPaused = 2,
};
PlayerPause GetPlayerPause();
// Stores the state without any of the side effects of a pause change.
void SetPlayerPauseDirect(PlayerPause pause);
