#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/Scripting.h"

bool ObjectStoredSerializableManagedRef::IsNull(Object* host) const
{
    return GetInstance(host) == nullptr;
}

bool ObjectStoredSerializableManagedRef::IsNotNull(const Object* host) const
{
    return host != nullptr && host->GetCachedScriptingObject() != nullptr;
}

ScriptingObjectPtr ObjectStoredSerializableManagedRef::GetInstance(Object* host) const
{
    return host != nullptr ? host->GetCachedScriptingObject() : ScriptingObjectPtr();
}

void ObjectStoredSerializableManagedRef::SetInstance(Object* host, ScriptingObjectPtr instance)
{
    if (instance != nullptr)
        Scripting::SetCachedPtrOnScriptingWrapper(instance, host);
    host->SetCachedScriptingObject(instance);
}
