#pragma once
// The asset garbage collector: a mark-and-sweep over the object registry that destroys every
// engine object nothing live refers to any more. Scene objects, the project-wide managers, objects
// kept by hide flag 0x20 or by exclusion, objects that in-flight loads need and (when managed
// references are scanned) everything managed code can reach are roots; marking follows object
// references and runs on the helper threads too while the managed world is stopped; every
// unmarked object is then destroyed in one batch.
//
// A collection runs on the main thread only. Subsystems that keep objects alive outside references
// mark them from GlobalCallbacks::garbageCollectSharedAssets, append ids from the callbacks of
// GetGCSharedAssetsMarkCallbackArray(), or keep single objects with an exclusion.
#include <cstdint>

#include "Runtime/Core/Callbacks/CallbackArray.h"

class GarbageCollectorThreadState;
class Object;
template <typename T, size_t Align>
class dynamic_array;

// Callbacks that append the instance ids to keep, invoked once per collection before marking.
typedef CallbackArray1<dynamic_array<int32_t, 0>&> GCSharedAssetsMarkCallbacks;

void GarbageCollectSharedAssets(bool scanManagedReferences, bool keepNonPersistentObjects);

// Keeps the object alive across collections until it is removed; removing an absent id does nothing.
void AddGarbageCollectSharedAssetsExclusion(int32_t instanceID);
void RemoveGarbageCollectSharedAssetsExclusion(int32_t instanceID);

GCSharedAssetsMarkCallbacks& GetGCSharedAssetsMarkCallbackArray();

// Held by a collection throughout; loads that must not resolve objects while one runs take it.
void LockGarbageCollectSharedAssetsMutex();
void UnlockGarbageCollectSharedAssetsMutex();

// For dependency callbacks: keep an object alive and follow its references. Ids of objects that
// are not in memory, or that the collection already keeps, are ignored; a null object too.
void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorThreadState& threadState);
void MarkObjectAsRoot(const Object& object, GarbageCollectorThreadState& threadState);
void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& threadState);

// One helper fewer than the larger of the processor count and 2.
int CalculateAssetGarbageCollectorHelperCount(int processorCount);
