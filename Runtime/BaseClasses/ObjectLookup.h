#pragma once
// Resolution of instance ids to objects: the registry first, then whatever content loading can
// supply through the load-immediate callback.
#include <cstdint>

class Object;

typedef Object* (*LoadObjectImmediateCallback)(int32_t instanceID, void* context);
// Installed by content loading; null removes it.
void SetLoadObjectImmediateCallback(LoadObjectImmediateCallback callback, void* context);

// The registered object of the id, else the one the load-immediate callback supplies; null for 0.
Object* InstanceIDToObject(int32_t instanceID);
// An object that is not registered: null for ids of 0 or below and when nothing supplies it.
Object* ReadObjectFromPersistentManager(int32_t instanceID);
// `threaded` (a loading thread): only the registry, under the object lock.
Object* PreallocateObjectFromPersistentManager(int32_t instanceID, bool threaded);
Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int32_t instanceID, bool threaded);

// The instance id of the object with a local file id in the serialized file at a path, assigning one
// when needed; 0 when there is none. The persistent manager installs the lookup; without it no
// file object has an id.
typedef int32_t (*InstanceIDFromPathAndFileIDCallback)(const char* path, int64_t localFileID);
// Null removes it.
void SetInstanceIDFromPathAndFileIDCallback(InstanceIDFromPathAndFileIDCallback callback);
int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID);
