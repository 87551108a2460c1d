#pragma once
// Destruction of engine objects, in two steps. Step 1 (main thread): its events hear that it is
// being destroyed, it leaves the registry and the memory profiler's counts, MainThreadCleanup runs
// and its instance id becomes 0. Step 2 (any thread, also the batch-deletion thread): the
// destructor, then the memory goes back under the object's label.
#include <cstdint>

class Object;

void delete_object_internal_step1(Object* object);
void delete_object_internal_step2(Object* object);
// Both steps; nothing for null.
void delete_object_internal(Object* object);

// Destroys one object now: a registered one in both steps, one that was never registered (produced
// but not given an id) by its destructor alone. Nothing for null.
void DestroySingleObject(Object* object);
// delete_object_internal under the object lock for writing.
void UnloadObject(Object* object);
// Unloads the registered object of the id, if any, without loading it first; `makeUnpersistent`
// first detaches the id from its file (the file keeps the object).
void DestroyWithoutLoadingButDontDestroyFromFile(int32_t instanceID, bool makeUnpersistent);
