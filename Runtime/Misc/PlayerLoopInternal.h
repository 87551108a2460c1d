#pragma once
// The player loop in the form scripts read and write: one entry per record, in the same pre-order,
// with the delegate as an object instead of a handle. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/DynamicArray.h"

struct PlayerLoopSystemInternal
{
    ScriptingClassPtr type = nullptr;
    ScriptingObjectPtr updateDelegate;
    PlayerLoopCallbacks::UpdateFunction* updateFunction = nullptr;
    PlayerLoopConditionFunction loopConditionFunction = nullptr;
    int32_t numSubSystems = 0;
};

typedef dynamic_array<PlayerLoopSystemInternal> PlayerLoopSystemsInternal;

// Builds or refreshes the default loop, then copies it with every delegate empty.
void GetDefaultPlayerLoopInternal(PlayerLoopSystemsInternal& out);
// The pending loop if any, else the current one, when a custom loop is set; otherwise the default.
void GetCurrentPlayerLoopInternal(PlayerLoopSystemsInternal& out);
// Appends `system` (when includeSelf) and every record below it.
void ExtractPlayerLoop(PlayerLoopSystemsInternal& out, const NativePlayerLoopSystem& system, bool includeSelf);
// Stores a custom loop that takes effect at the next TimeUpdate; an empty one cancels a loop set
// earlier and keeps the running one. The entries must form one pre-order tree whose counts fit, whose
// functions are null or step slots and whose conditions are null or FixedUpdateCondition: otherwise
// nothing is stored, the running and the pending loop stay, and false returns with the reason.
bool SetPlayerLoopInternal(const PlayerLoopSystemInternal* systems, size_t count, core::string& error);
