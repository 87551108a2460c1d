#include "Runtime/BaseClasses/ObjectDestruction.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"

void delete_object_internal_step1(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kWillDestroyEvent);
        GetEventManager().RemoveEvent(object->m_EventList);
    }
    bool wasRegistered;
    {
        AutoObjectLockForWrite lock;
        wasRegistered = Object::EraseFromRegistry(object);
    }
    // Only what the profiler counted leaves its count: an id given but never registered was not.
    if (wasRegistered)
        profiler_unregister_object(object);
    object->MainThreadCleanup();
    object->m_InstanceID = 0;
    if (object->m_CachedScriptingObject.HasTarget())
        object->SetCachedScriptingObject(nullptr);
}

void delete_object_internal_step2(Object* object)
{
    const MemLabelId label = object->m_Label;
    object->~Object();
    OXLEN_FREE(label, object);
}

void delete_object_internal(Object* object)
{
    if (object == nullptr)
        return;
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->GetInstanceID() != 0)
        delete_object_internal(object);
    else
        delete_object_internal_step2(object);
}

void UnloadObject(Object* object)
{
    if (object == nullptr)
        return;
    AutoObjectLockForWrite lock;
    delete_object_internal(object);
}

void DestroyWithoutLoadingButDontDestroyFromFile(int32_t instanceID, bool makeUnpersistent)
{
    // The file's object stays: only the id's tie to it goes.
    if (makeUnpersistent)
        MakeObjectUnpersistent(instanceID, false);
    UnloadObject(Object::IDToPointer(instanceID));
}
