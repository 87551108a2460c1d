#pragma once
// Resolution of instance ids to objects: the registry first, then whatever content loading can
// supply through the load-immediate callback.
#include <cstdint>

class Object;

typedef Object* (*LoadObjectImmediateCallback)(int32_t instanceID, void* context);
// Installed by content loading; null removes it.
void SetLoadObjectImmediateCallback(LoadObjectImmediateCallback callback, void* context);

// What the persistent manager does for objects of files, installed with it.
struct PersistentObjectHooks
{
    // A loading thread's object of the id: live, queued, or created empty in the loading queue.
    Object* (*preallocateObject)(int32_t instanceID);
    // The object of the id in the loading queue, read or not yet.
    Object* (*partiallyLoadedObject)(int32_t instanceID);
    // Forgets the id's place in its file and clears a live object's persistent bit; with
    // destroyFromFile the file's object is treated as gone too.
    void (*makeObjectUnpersistent)(int32_t instanceID, bool destroyFromFile);
};
// Null removes them. Installed before loading starts; read from any thread afterwards.
void SetPersistentObjectHooks(const PersistentObjectHooks* hooks);

// The registered object of the id, else the one the load-immediate callback supplies; null for 0.
Object* InstanceIDToObject(int32_t instanceID);
// An object that is not registered: null for ids of 0 or below and when nothing supplies it.
Object* ReadObjectFromPersistentManager(int32_t instanceID);
// The object of the id, loaded when needed. `threaded` (a loading thread, while a file is read):
// the live or queued object, created empty in the loading queue when its file has it; only the
// registry without a persistent manager.
Object* PreallocateObjectFromPersistentManager(int32_t instanceID, bool threaded);
// `threaded`: the live object, else one in the loading queue (read or not).
Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int32_t instanceID, bool threaded);
// Detaches the id from its file (see PersistentObjectHooks); without a persistent manager only a
// live object's persistent bit is cleared.
void MakeObjectUnpersistent(int32_t instanceID, bool destroyFromFile);

// The instance id of the object with a local file id in the serialized file at a path, assigning one
// when needed; 0 when there is none. The persistent manager installs the lookup; without it no
// file object has an id.
typedef int32_t (*InstanceIDFromPathAndFileIDCallback)(const char* path, int64_t localFileID);
// Null removes it.
void SetInstanceIDFromPathAndFileIDCallback(InstanceIDFromPathAndFileIDCallback callback);
int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID);
