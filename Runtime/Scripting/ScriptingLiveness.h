#pragma once
// The managed heap's liveness walk, for the asset garbage collector: a liveness state reports, in
// batches, the reachable managed objects of one class (and of its derived classes) to its callback;
// the walk starts from one object or from every static field. Its buffers grow through the
// reallocate callback only, so the walk may run while the managed world is stopped. One state per
// thread; the calls of one state run on one thread at a time.
#include <cstddef>

#include "Runtime/Scripting/ScriptingTypes.h"

// The batch holds the runtime's own object pointers (a ScriptingObjectPtr wraps one).
typedef void (*ScriptingLivenessRegisterCallback)(NatrunObject** objects, int count, void* userData);
// A size of 0 frees the block.
typedef void* (*ScriptingLivenessReallocateCallback)(void* block, size_t size, void* userData);

// Null when the runtime cannot make one.
void* scripting_liveness_allocate_struct(ScriptingClassPtr filter, int initialCapacity,
                                         ScriptingLivenessRegisterCallback registerObjects, void* userData,
                                         ScriptingLivenessReallocateCallback reallocate);
void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, void* state);
void scripting_liveness_calculation_from_statics(void* state);
// Reports what is still batched.
void scripting_liveness_finalize(void* state);
void scripting_liveness_free_struct(void* state);
