#include "Runtime/BaseClasses/ObjectLookup.h"

#include "Runtime/BaseClasses/Object.h"

namespace
{
LoadObjectImmediateCallback s_LoadObjectImmediate = nullptr;
void* s_LoadObjectImmediateContext = nullptr;
InstanceIDFromPathAndFileIDCallback s_InstanceIDFromPathAndFileID = nullptr;
const PersistentObjectHooks* s_PersistentObjectHooks = nullptr;
} // namespace

void SetPersistentObjectHooks(const PersistentObjectHooks* hooks)
{
    s_PersistentObjectHooks = hooks;
}

void SetLoadObjectImmediateCallback(LoadObjectImmediateCallback callback, void* context)
{
    s_LoadObjectImmediate = callback;
    s_LoadObjectImmediateContext = context;
}

Object* ReadObjectFromPersistentManager(int32_t instanceID)
{
    if (instanceID <= 0 || s_LoadObjectImmediate == nullptr)
        return nullptr;
    return s_LoadObjectImmediate(instanceID, s_LoadObjectImmediateContext);
}

Object* InstanceIDToObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}

Object* PreallocateObjectFromPersistentManager(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    return s_PersistentObjectHooks != nullptr ? s_PersistentObjectHooks->preallocateObject(instanceID)
                                              : Object::IDToPointer(instanceID);
}

Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr && instanceID != 0 && s_PersistentObjectHooks != nullptr)
        object = s_PersistentObjectHooks->partiallyLoadedObject(instanceID);
    return object;
}

void MakeObjectUnpersistent(int32_t instanceID, bool destroyFromFile)
{
    if (s_PersistentObjectHooks != nullptr)
    {
        s_PersistentObjectHooks->makeObjectUnpersistent(instanceID, destroyFromFile);
        return;
    }
    if (Object* object = Object::IDToPointer(instanceID))
        object->SetIsPersistent(false);
}

void SetInstanceIDFromPathAndFileIDCallback(InstanceIDFromPathAndFileIDCallback callback)
{
    s_InstanceIDFromPathAndFileID = callback;
}

int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID)
{
    return s_InstanceIDFromPathAndFileID != nullptr ? s_InstanceIDFromPathAndFileID(path, localFileID) : 0;
}
