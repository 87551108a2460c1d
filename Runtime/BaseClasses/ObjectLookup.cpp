#include "Runtime/BaseClasses/ObjectLookup.h"

#include "Runtime/BaseClasses/Object.h"

namespace
{
LoadObjectImmediateCallback s_LoadObjectImmediate = nullptr;
void* s_LoadObjectImmediateContext = nullptr;
InstanceIDFromPathAndFileIDCallback s_InstanceIDFromPathAndFileID = nullptr;
} // namespace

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
    return threaded ? Object::IDToPointer(instanceID) : InstanceIDToObject(instanceID);
}

Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int32_t instanceID, bool threaded)
{
    return threaded ? Object::IDToPointer(instanceID) : InstanceIDToObject(instanceID);
}

void SetInstanceIDFromPathAndFileIDCallback(InstanceIDFromPathAndFileIDCallback callback)
{
    s_InstanceIDFromPathAndFileID = callback;
}

int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID)
{
    return s_InstanceIDFromPathAndFileID != nullptr ? s_InstanceIDFromPathAndFileID(path, localFileID) : 0;
}
