#pragma once
// Control of the managed collector as scripts and start-up use it: the collection mode (0 holds
// automatic collection off, 1 is normal), the incremental mode and its time slice, and incremental
// collection work within a time budget. The mode last set is remembered here and not asked of the
// runtime. Main thread; SetMode also runs during start-up before the runtime is initialised.
#include <cstdint>

class ScriptingExceptionPtr;

enum ScriptingGCMode : int32_t
{
    kScriptingGCModeDisabled = 0,
    kScriptingGCModeEnabled = 1,
};

namespace GarbageCollector
{
void SetMode(ScriptingGCMode mode);
// The same; the slot is never set.
void SetMode(ScriptingGCMode mode, ScriptingExceptionPtr* exception);
// 1 until the first SetMode.
ScriptingGCMode GetMode();
bool GetIncrementalEnabled();
void SetIncrementalTimeSliceNanoseconds(uint64_t nanoseconds);
uint64_t GetIncrementalTimeSliceNanoseconds();
// Incremental steps until the budget is spent or no work remains; true when work remains (also for
// a budget of 0 or one read as negative, when no step runs). False at once when the collector is
// not incremental. The time slice is restored afterwards.
bool CollectIncremental(uint64_t nanoseconds);
// Starts an incremental collection first; the slot is never set.
bool CollectIncrementalWrapper(uint64_t nanoseconds, ScriptingExceptionPtr* exception);
} // namespace GarbageCollector
