#include "Runtime/Mono/TransferPPtrToMonoObject.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/ILSOIResolver.h"

ScriptingObjectPtr TransferPPtrToMonoObject(int32_t instanceID, TransferInstructionFlags flags, ILSOIResolver* resolver)
{
    if ((flags & kTransferOffMainThread) == 0)
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return ScriptingObjectPtr();
    if (resolver != nullptr)
    {
        if (Object* object = resolver->InstanceIDToObject(instanceID))
        {
            resolver->EnsureMonoInstanceSetup(object, instanceID);
            return Scripting::ScriptingWrapperFor(object);
        }
    }
    {
        AutoObjectLockForRead lock;
        if (Object* object = Object::IDToPointer(instanceID))
            return Scripting::ScriptingWrapperFor(object);
    }
    // The persistent manager's threaded preallocation, without lock flags.
    return Scripting::ScriptingWrapperFor(PreallocateObjectFromPersistentManager(instanceID, true));
}
