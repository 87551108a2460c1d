#include "Runtime/Scripting/ManagedObjectProxy.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

ManagedObjectProxy::ManagedObjectProxy(ScriptingObjectPtr object)
{
    scripting_gc_wbarrier_set_field(ScriptingObjectPtr(), m_Object.GetSlot(), object);
}

ManagedObjectProxy::ManagedObjectProxy(const ManagedObjectProxy& other) : ManagedObjectProxy(other.m_Object) {}

ManagedObjectProxy& ManagedObjectProxy::operator=(const ManagedObjectProxy& other)
{
    scripting_gc_wbarrier_set_field(ScriptingObjectPtr(), m_Object.GetSlot(), other.m_Object);
    return *this;
}

void FillManagedObjectProxy(const char* assembly, const char* nameSpace, const char* name, uint32_t elementSize,
                            ScriptingClassPtr& klass, ScriptingGCHandle& emptyArray)
{
    klass = OptionalType(assembly, nameSpace, name);
    if (klass == nullptr)
        return;
    ScriptingArrayPtr array = scripting_array_new(klass, static_cast<int>(elementSize), 0);
    emptyArray.AcquireStrong(ScriptingObjectPtr(array.GetBackendPointer()));
}

void ClearManagedObjectProxy(ScriptingClassPtr& klass, ScriptingGCHandle& emptyArray)
{
    klass = nullptr;
    emptyArray.ReleaseAndClear();
}

void FillScriptingFieldAccessInfo(ScriptingClassPtr klass, const char* fieldName, ScriptingFieldAccessInfo& info)
{
    if (klass == nullptr)
        return;
    info.field = scripting_class_get_field_from_name(klass, fieldName);
    if (info.field != nullptr)
        info.offset = static_cast<int32_t>(scripting_field_get_offset(info.field));
}

void ClearScriptingFieldAccessInfo(ScriptingFieldAccessInfo& info)
{
    info.field = nullptr;
    info.offset = -1;
}
