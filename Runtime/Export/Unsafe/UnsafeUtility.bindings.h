#pragma once
// The native side of the script class Oxlen.Collections.LowLevel.Unsafe.UnsafeUtility: native
// memory for script collections by allocator kind, leak tracking, raw copies, object pinning and a
// few type queries. Any thread; no call has a main-thread guard.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Scripting/InternalCallTable.h"

class ScriptingExceptionPtr;

namespace NativeCollection
{
// The allocator kinds script code passes.
enum Allocator : int32_t
{
    kInvalid = 0,
    kNone = 1,
    kTemp = 2,
    kTempJob = 3,
    kPersistent = 4,
    kAudioKernel = 5,
};
} // namespace NativeCollection

namespace UnsafeUtility
{
// The label of Persistent memory: NativeArray, charged to the root "UnsafeUtility" /
// "Malloc(Persistent)"; plain kMemNativeArray outside engine start and shutdown.
const MemLabelId& GetMallocLabel();

// An alignment of 0 or less is 16. Null for the kinds Invalid and None and for unknown kinds; the
// audio-kernel kind may store an InvalidOperationException in the slot.
void* Malloc(int64_t size, int32_t alignment, int32_t allocator, ScriptingExceptionPtr* exception);
// Temp memory is released by its scope, so Temp and unknown kinds free nothing.
void Free(void* pointer, int32_t allocator, ScriptingExceptionPtr* exception);
} // namespace UnsafeUtility

InternalCallTable GetUnsafeUtilityBindings();
